// The C++ library's own errors, thrown by toolkit/Application.cpp's
// replacements of its throw functions: a tk::Error the error box shows, with
// the library's message, its numbers filled in. And the guards of function
// statics and the thread_local variables, which that file keeps too.
#include "toolkit/Error.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdint>
#include <exception>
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

// A thread_local variable: each thread's own, starting from its initial
// bytes (zeros when it has none), at its alignment, whatever the other
// threads write to theirs meanwhile.
thread_local int t_counted = 7;
thread_local std::uint64_t t_zeroed[16];
alignas(64) thread_local char t_aligned[3] = {'a', 'b', 'c'};

TEST(ThreadLocals, AreEachThreadsOwnFromTheirInitialValues) {
    constexpr int kCount = 8;
    std::atomic<int> started{0};
    std::vector<const void*> places(kCount);
    std::vector<int> faults(kCount, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i)
        threads.emplace_back([&, i] {
            int& fault = faults[i];
            fault += t_counted != 7;
            for (std::uint64_t word : t_zeroed) fault += word != 0;
            fault += reinterpret_cast<std::uintptr_t>(t_aligned) % 64 != 0;
            fault += t_aligned[0] != 'a' || t_aligned[2] != 'c';
            places[i] = &t_counted;
            // Everyone writes while the others read theirs back; nobody leaves before all have
            // written, so no thread's memory can be handed to another meanwhile.
            t_counted = 100 + i;
            t_zeroed[15] = i;
            ++started;
            const ULONGLONG deadline = GetTickCount64() + 5000;
            while (started.load() < kCount && GetTickCount64() < deadline) {
                fault += t_counted != 100 + i || t_zeroed[15] != static_cast<std::uint64_t>(i);
                Sleep(0);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(faults, std::vector<int>(kCount, 0));
    for (int i = 0; i < kCount; ++i)
        for (int j = i + 1; j < kCount; ++j) EXPECT_NE(places[i], places[j]) << i << " and " << j;
    EXPECT_EQ(t_counted, 7) << "this thread's own, untouched";
}

// The runtime's record of the exceptions a thread handles is a thread_local
// too: exceptions thrown and caught in several threads at once each see
// their own.
TEST(ThreadLocals, KeepEachThreadsExceptionsApart) {
    constexpr int kCount = 6;
    std::vector<int> faults(kCount, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 300; ++round) {
                try {
                    throw i;
                } catch (int outer) {
                    try {
                        throw std::runtime_error(std::to_string(i * 1000 + round));
                    } catch (const std::runtime_error& inner) {
                        faults[i] += outer != i || std::stoi(inner.what()) != i * 1000 + round;
                        faults[i] += std::uncaught_exceptions() != 0;
                    }
                    try {
                        std::rethrow_exception(std::current_exception());
                    } catch (int again) {
                        faults[i] += again != i;
                    }
                }
                if (round % 16 == 0) Sleep(0);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(faults, std::vector<int>(kCount, 0));
}

// A thread's variables are freed when it ends: a hundred threads one after
// another, each with a megabyte of its own, leave the process's memory as it
// was, give or take.
thread_local char t_large[1 << 20];

TEST(ThreadLocals, AreFreedWhenTheirThreadEnds) {
    // The memory committed for the process alone (Wine leaves PrivateUsage at 0).
    auto privateBytes = [] {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
        return counters.PagefileUsage;
    };
    std::thread([] { t_large[0] = 1; }).join();  // the slot and the first allocations made once
    const SIZE_T before = privateBytes();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 100; ++i)
        std::thread([i] {
            t_large[i] = 1;
            t_large[sizeof t_large - 1] = 1;
        }).join();
    EXPECT_LT(privateBytes(), before + (20 << 20)) << "kept: about 100 MB";
}

}  // namespace
