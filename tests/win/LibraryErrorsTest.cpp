// The C++ library's own errors, thrown by toolkit/Application.cpp's
// replacements of its throw functions: a tk::Error the error box shows, with
// the library's message, its numbers filled in. And the guards of function
// statics, which that file replaces too.
#include "toolkit/Error.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LibraryErrors, AreErrorsWithTheLibrarysMessage) {
    struct Case {
        const char* Name;
        std::function<void()> Fault;
        const char* Message;
    };
    const Case cases[] = {
        {"string position past the end", [] { (void)std::string("ab").substr(5); },
         "basic_string::substr: __pos (which is 5) > this->size() (which is 2)"},
        {"wide string position past the end", [] { (void)std::wstring(L"abc").at(7); },
         "basic_string::at: __n (which is 7) >= this->size() (which is 3)"},
        {"vector index past the end", [] { (void)std::vector<int>(1).at(3); },
         "vector::_M_range_check: __n (which is 3) >= this->size() (which is 1)"},
        {"vector grown past its limit",
         [] {
             std::vector<int> values;
             values.reserve(values.max_size() + 1);
         },
         "vector::reserve"},
        {"string grown past its limit",
         [] {
             std::string text;
             text.append(text.max_size() + 1, 'x');
         },
         "basic_string::_M_replace_aux"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        try {
            test.Fault();
            ADD_FAILURE() << "no exception";
        } catch (const tk::Error& error) {
            EXPECT_STREQ(error.what(), test.Message);
        }
    }
}

// Threads that reach a function's static together: one initialises it, the
// others wait for its value; an initialisation that throws leaves the static
// to the next thread, which tries again. The initialiser holds on until every
// thread has asked (and a little longer, so they are waiting), within a bound.
std::atomic<int> g_arrived{0}, g_initialisations{0};
constexpr int kThreads = 6;

void AwaitTheOthers() {
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (g_arrived.load() < kThreads && GetTickCount64() < deadline) Sleep(1);
    Sleep(20);
}

int Shared() {
    static const int value = [] {
        ++g_initialisations;
        AwaitTheOthers();
        return 42;
    }();
    return value;
}

int FailsFirst() {
    static const int value = [] {
        if (++g_initialisations == 1) {
            AwaitTheOthers();
            throw std::runtime_error("first");
        }
        return 7;
    }();
    return value;
}

int Inner() {
    static const int value = 5;
    static const int doubled = [] { return value * 2; }();
    return doubled;
}

int Outer() {
    static const int value = [] { return Inner() + 1; }();
    return value;
}

TEST(FunctionStatics, AreInitialisedOnceWhileOtherThreadsWaitAndAgainAfterAThrow) {
    struct Case {
        const char* Name;
        int (*Function)();
        int Value;
        int Initialisations;
        int Throws;
    };
    const Case cases[] = {
        {"initialised once", Shared, 42, 1, 0},
        {"tried again after a throw", FailsFirst, 7, 2, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        g_arrived = 0;
        g_initialisations = 0;
        std::atomic<int> throws{0};
        std::vector<int> seen(kThreads, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                ++g_arrived;
                try {
                    seen[i] = test.Function();
                } catch (const std::runtime_error&) {
                    ++throws;
                }
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(g_initialisations, test.Initialisations);
        EXPECT_EQ(throws, test.Throws);
        int valued = 0;
        for (int value : seen) valued += value == test.Value;
        EXPECT_EQ(valued, kThreads - test.Throws);
    }
    // One static's initialiser reaching another's: no thread is left waiting for itself.
    EXPECT_EQ(Outer(), 11);
}

}  // namespace
