// The layout file's own thread: it waits for the settings folder to change,
// reads layout.txt when a change names it, and posts what it read to a
// window of the user-interface thread, which only takes it. Nothing is
// polled: while nothing happens the thread waits without a time-out.
#pragma once

#include "LayoutFile.h"

#include "toolkit/Handle.h"

#include <atomic>
#include <memory>
#include <string>

namespace marksmith {

class LayoutFileWatcher {
public:
    // What the thread does now, for those who want to see that it rests.
    enum class State {
        Stopped,
        Working,
        Waiting,         // for a change, a stop, and nothing else: no timer runs
        WaitingToRead,   // its timer runs: a read after a change settles, or again after a failure
    };

    // A save writes in several steps: the read waits this long after the last change.
    inline static DWORD SettleTime = 100;
    // Reads that failed are made again after 250 ms, then twice as long each time, up to this.
    inline static DWORD LongestRetry = 30000;
    // A folder that can be neither watched nor found is tried again after
    // 1 s, then twice as long each time, up to a minute.
    inline static DWORD LongestRearm = 60000;
    // How long Stop waits for the thread before it cancels a blocked call,
    // and after that.
    inline static DWORD StopBound = 1500;

    LayoutFileWatcher() = default;
    ~LayoutFileWatcher() {
        Stop();
        if (shared_) shared_->Release();
    }
    LayoutFileWatcher(const LayoutFileWatcher&) = delete;
    LayoutFileWatcher& operator=(const LayoutFileWatcher&) = delete;

    // Starts the thread on the file at `path`; its readings, texts in
    // `language`, come to `window` as `message`. The first reading follows
    // at once. False if no thread could be started.
    bool Start(const std::wstring& path, Language language, HWND window, UINT message);
    // Ends the thread, waiting for it a bounded time; readings still queued
    // for the window are freed. False when the thread did not end in time
    // (held in a call to a folder out of reach): it then ends on its own
    // and frees what it holds.
    bool Stop();
    bool Running() const { return static_cast<bool>(thread_); }

    // The reading a message carries, owned from now on; null for a message
    // this watcher did not post.
    std::unique_ptr<LayoutReading> Take(WPARAM wParam, LPARAM lParam) const;

    State CurrentState() const;

    // What the watcher and its thread both hold: the last of them frees it.
    struct Shared {
        std::atomic<State> State{State::Working};
        std::atomic<int> Holders{2};
        void Release() {
            if (--Holders == 0) delete this;
        }
    };

private:
    tk::UniqueHandle thread_;
    tk::UniqueHandle stop_;
    Shared* shared_ = nullptr;
    HWND window_ = nullptr;
    UINT message_ = 0;
    WPARAM cookie_ = 0;
};

}  // namespace marksmith
