#include "Recorder.h"

#include "toolkit/Application.h"
#include "toolkit/Input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

namespace marksmith::testing {

constexpr UINT kMarker = WM_APP + 77;
constexpr UINT kDropFocus = WM_APP + 78;
// A key no test types, which the X server's keyboard has too.
constexpr WORD kFocusProbeKey = VK_F23;

Recorder::Recorder(const std::wstring& title, const std::wstring& className, bool translate) {
    thread_ = std::thread(&Recorder::Run, this, title, className, translate);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return window_ != nullptr; });
}

Recorder::~Recorder() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
}

// Under Wine GetAsyncKeyState may answer from the thread's copy of the key
// states, which SendInput refreshed before the hook let the key through; a
// new thread has no copy yet and asks the server.
static bool ProbeKeyDown() {
    bool down = false;
    std::thread([&down] { down = GetAsyncKeyState(kFocusProbeKey) < 0; }).join();
    return down;
}

void MoveForeground(HWND window, const std::function<bool()>& settled) {
    bool done = false;
    for (int attempt = 0; attempt < 3 && !done; ++attempt) {
        // Under Wine a change of focus reaches the X server, which answers
        // with its own idea of the keyboard, and Wine then sets every key X
        // knows to that state. X knows nothing of keys we inject: if that
        // answer is taken up while a test holds an injected control key, the
        // key is up again in mid-sequence. A probe key held down across the
        // change is let go by that answer, and only by it: once it is up, the
        // answer is behind us.
        const HWND previous = GetForegroundWindow();
        const bool focusMoves = previous != window;
        if (focusMoves) {
            INPUT press = tk::KeyInput(kFocusProbeKey, 0x6E, 0);
            SendInput(1, &press, sizeof press);
        }
        SetForegroundWindow(window);
        // The focus moves on the window's own thread, a moment after the foreground.
        bool inFront = settled();
        for (int waited = 0; waited < 5000 && !inFront; waited += 10, inFront = settled()) Sleep(10);
        if (focusMoves) {
            for (int waited = 0; waited < 5000 && ProbeKeyDown(); waited += 10) Sleep(10);
            // Now and then, when the foreground moves between programs, no
            // answer comes at all: the probe is let go here.
            if (ProbeKeyDown()) {
                INPUT release = tk::KeyInput(kFocusProbeKey, 0x6E, KEYEVENTF_KEYUP);
                SendInput(1, &release, sizeof release);
            }
        }
        // The thread that had the foreground takes up the X server's word of
        // the change in its own time; when that comes late, it takes the
        // foreground back or hands it to the desktop. It answers once its
        // pending X events are read; then the move holds, or is made again.
        if (focusMoves && previous && GetWindowThreadProcessId(previous, nullptr) != GetCurrentThreadId())
            SendMessageTimeoutW(previous, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
        done = inFront && settled();
    }
    EXPECT_TRUE(done) << "window " << window << " did not keep the foreground and the focus";
}

void Recorder::BringToFront() {
    MoveForeground(window_, [this] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetForegroundWindow() == window_ && GetGUIThreadInfo(threadId_, &info) && info.hwndFocus == window_;
    });
    // A marker key that has arrived means the window takes keys now.
    INPUT marker[] = {tk::KeyInput(VK_F24, 0x76, 0), tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP)};
    SendInput(2, marker, sizeof(INPUT));
    WaitForMarkerKey();
}

void Recorder::DropFocus() {
    auto dropped = [this] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(threadId_, &info) && info.hwndFocus == nullptr && info.hwndActive == window_;
    };
    // The window takes the focus back when an activation comes in late (the
    // X server's answer to the move to the front): the state must hold for a
    // while, not just be there once; each time it is lost it is made again.
    int held = 0;
    for (int waited = 0; waited < 10000 && held < 5; waited += 20) {
        if (!dropped()) {
            held = 0;
            SendMessageW(window_, kDropFocus, 0, 0);
        }
        held = dropped() ? held + 1 : 0;
        if (held < 5) Sleep(20);
    }
    EXPECT_EQ(held, 5) << "the window did not stay active without a focus for 100 ms within 10 s";
}

std::vector<Received> Recorder::Drain() {
    std::unique_lock lock(mutex_);
    // Counted from the markers posted, so that a marker that came late is
    // never taken for a later one.
    const int expected = ++markersPosted_;
    PostMessageW(window_, kMarker, 0, 0);
    EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(10), [&] { return markers_ >= expected; }))
        << "the recorder's thread did not take its marker within 10 s";
    return std::exchange(received_, {});
}

bool Recorder::WaitForMarkerKey() {
    std::unique_lock lock(mutex_);
    const int expected = ++markerKeysAwaited_;
    const bool seen = changed_.wait_for(lock, std::chrono::seconds(10), [&] { return markerKeys_ >= expected; });
    EXPECT_TRUE(seen) << "the marker key did not reach the recorder within 10 s";
    return seen;
}

std::vector<WPARAM> Recorder::TakeKeyPresses() {
    std::lock_guard lock(mutex_);
    return std::exchange(keyPresses_, {});
}

LRESULT CALLBACK Recorder::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && (message == WM_CHAR || message == WM_SYSCHAR || message == WM_IME_CHAR || message == kMarker)) {
        std::lock_guard lock(self->mutex_);
        if (message == kMarker) {
            ++self->markers_;
        } else {
            const bool viaInput = std::exchange(self->packetPressed_, false);
            self->received_.push_back({message, wParam, viaInput ? 0 : lParam, viaInput});
        }
        self->changed_.notify_all();
        return 0;
    }
    if (self && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == VK_F24) {
        std::lock_guard lock(self->mutex_);
        ++self->markerKeys_;
        self->changed_.notify_all();
        return 0;
    }
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP) && wParam == kFocusProbeKey) return 0;
    if (self && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
        std::lock_guard lock(self->mutex_);
        self->keyPresses_.push_back(wParam);
        self->packetPressed_ = wParam == VK_PACKET;
    }
    if (message == kDropFocus) {
        SetFocus(nullptr);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

void Recorder::Run(std::wstring title, std::wstring className, bool translate) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 200,
                                  100, nullptr, nullptr, windowClass.hInstance, nullptr);
    // Shown without taking the focus: only BringToFront moves it, and waits
    // for what that sets off.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    {
        std::lock_guard lock(mutex_);
        window_ = window;
        threadId_ = GetCurrentThreadId();
    }
    changed_.notify_all();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (translate) TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PumpMessages() {
    // What the program's own loop would answer beside its messages; bounded,
    // so that a handle left signalled shows as a failed wait, not a hang.
    for (int answered = 0; answered < 64 && tk::Application::Instance().AnswerSignalled(); ++answered) {
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& condition, int bound) {
    for (int waited = 0; waited < bound; waited += 10) {
        PumpMessages();
        if (condition()) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace marksmith::testing
