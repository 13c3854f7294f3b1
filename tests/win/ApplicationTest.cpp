// The message loop's wait on handles beside its messages (tk::Application),
// which the layout file's watch and any modal form's loop rely on.
#include "toolkit/Application.h"
#include "toolkit/Handle.h"

#include <gtest/gtest.h>

namespace marksmith {
namespace {

// What the loop answers, and the messages it still returns: the action of
// a signalled handle runs on this thread from the wait for the next
// message, which then comes as it would have; WM_QUIT ends the loop.
TEST(ApplicationWait, TheLoopAnswersSignalledHandlesAndStillReturnsItsMessages) {
    tk::Application& application = tk::Application::Instance();
    tk::UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    int answered = 0;
    ASSERT_TRUE(application.WatchHandle(event.Get(), [&] {
        ++answered;
        PostThreadMessageW(GetCurrentThreadId(), WM_APP + 0x31, answered, 0);
    }));
    SetEvent(event.Get());
    // A loop that did not answer would get this instead, rather than hang.
    const UINT_PTR bound = SetTimer(nullptr, 0, 5000, nullptr);
    MSG message = {};
    ASSERT_TRUE(application.NextMessage(message));
    KillTimer(nullptr, bound);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_APP + 0x31));
    PostQuitMessage(3);
    EXPECT_FALSE(application.NextMessage(message));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(answered, 1) << "answered with nothing signalled";
    application.UnwatchHandle(event.Get());
}

// A handle closed while watched (a fault elsewhere) fails the wait: it is
// dropped, so the loop does not spin, and no other handle loses its signal
// on the way (an auto-reset one would, if asked by waiting on it).
TEST(ApplicationWait, AClosedHandleIsDroppedAndTakesNoOtherHandlesSignal) {
    tk::Application& application = tk::Application::Instance();
    tk::UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    int answered = 0;
    ASSERT_TRUE(application.WatchHandle(event.Get(), [&] { ++answered; }));
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(application.WatchHandle(closed, [] {}));
    CloseHandle(closed);
    SetEvent(event.Get());
    for (int wait = 0; wait < 4 && answered == 0; ++wait) application.Wait(0);
    EXPECT_EQ(answered, 1) << "the signal of the other handle lost";
    EXPECT_FALSE(application.Wait(0)) << "nothing left signalled";
    EXPECT_EQ(answered, 1);
    application.UnwatchHandle(event.Get());
}

}  // namespace
}  // namespace marksmith
