// layout.txt watched without a thread of its own: the user-interface
// thread's message loop waits on the folder's change requests and on a timer
// beside its messages. Opening the folder and reading the file take
// microseconds on a fixed drive of this machine and are done in place; where
// they may block (a share out of reach, a removable drive, a link to one), a
// short-lived thread does them and ends. Under Wine every thread, even one that has
// ended, keeps about a megabyte resident for the rest of the run. The
// readings come to a window of the user-interface thread as messages.
// Nothing is polled: while nothing happens, nothing runs.
#pragma once

#include "LayoutFile.h"

#include "toolkit/Handle.h"

#include <memory>
#include <optional>
#include <string>

namespace marksmith {

class LayoutFileWatcher {
public:
    // What the watcher does now, for those who want to see that it rests.
    enum class State {
        Stopped,
        Working,         // a short-lived thread opens folders or reads the file
        Waiting,         // for a change, and nothing else: no timer runs
        WaitingToRead,   // its timer runs: a read after a change settles, or again after a failure
    };

    // A save writes in several steps: the read waits this long after the last change.
    inline static DWORD SettleTime = 100;
    // Reads that failed are made again after 250 ms, then twice as long each time, up to this.
    inline static DWORD LongestRetry = 30000;
    // A folder that can be neither watched nor found is tried again after
    // 1 s, then twice as long each time, up to a minute.
    inline static DWORD LongestRearm = 60000;
    // Whether the work for the folder is done on the user-interface thread:
    // yes on a fixed drive of this machine, unless a folder on the way leads
    // elsewhere (a symbolic link to a share, a junction or a mount point to a
    // removable drive, a cloud folder whose files are fetched when opened).
    // Replaceable by tests.
    static bool OnFixedDrive(const std::wstring& folder);
    // GetFileAttributesW as OnFixedDrive asks it of each folder on the way;
    // tests replace it, for Wine makes no symbolic links.
    inline static DWORD(WINAPI* FolderAttributesCall)(LPCWSTR path) = GetFileAttributesW;
    inline static bool (*WorksInPlace)(const std::wstring& folder) = OnFixedDrive;

    // How long Stop waits for a thread at work before it cancels a blocked
    // call, and after that.
    inline static DWORD StopBound = 1500;

    // ReadDirectoryChangesW as the watches make their requests; tests replace
    // it to refuse them as a share without change notification does.
    using ReadChangesFunction = BOOL(WINAPI*)(HANDLE folder, void* buffer, DWORD length, BOOL subtree, DWORD filter,
                                              DWORD* returned, OVERLAPPED* overlapped,
                                              LPOVERLAPPED_COMPLETION_ROUTINE routine);
    inline static ReadChangesFunction ReadChangesCall = ReadDirectoryChangesW;

    LayoutFileWatcher();
    ~LayoutFileWatcher();
    LayoutFileWatcher(const LayoutFileWatcher&) = delete;
    LayoutFileWatcher& operator=(const LayoutFileWatcher&) = delete;

    // Watches the file at `path` from this thread's message loop (see
    // tk::Application::WatchHandle); its readings, texts in `language`, come
    // to `window` as `message`. The first reading follows at once. False if
    // nothing could be started.
    bool Start(const std::wstring& path, Language language, HWND window, UINT message);
    // Ends the watch, waiting a bounded time for a thread at work; readings
    // still queued for the window are freed. False when that thread did not
    // end in time (held in a call to a folder out of reach): it then ends on
    // its own and frees what it holds.
    bool Stop();
    bool Running() const { return running_; }

    // The reading a message carries, owned from now on; null for a message
    // this watcher did not post.
    std::unique_ptr<LayoutReading> Take(WPARAM wParam, LPARAM lParam) const;

    State CurrentState() const;
    // The short-lived threads of all watchers that have not ended yet,
    // those a stop gave up waiting for among them.
    static int ThreadsAlive();

    struct Watch;
    struct Job;

private:
    enum class Due { Nothing, Read, Rearm };

    void StartJob(bool arm);
    void JobDone();
    void Finish(Job* job);
    void TakeWatches(Job& job);
    void FolderChanged();
    void AboveChanged();
    void TimerDue();
    void WatchFailed(const Watch& watch);
    void Schedule(Due due, DWORD milliseconds);
    void Post(LayoutReading reading);
    void Unwatch(const Watch& watch);

    std::wstring path_, folder_, name_;
    std::optional<LayoutFileReader> reader_;  // empty while a job holds it
    HWND window_ = nullptr;
    UINT message_ = 0;
    WPARAM cookie_ = 0;
    bool running_ = false;
    bool inPlace_ = false;

    tk::UniqueHandle timer_;
    Due due_ = Due::Nothing;
    DWORD retryDelay_ = 0, rearmDelay_ = 0;
    // The pause before a failed watch is made again: none after a watch that
    // told of a change, growing while each one fails without telling any.
    DWORD rewatchDelay_ = 0;
    std::unique_ptr<Watch> folderWatch_;  // our folder: names, sizes, write times
    std::unique_ptr<Watch> aboveWatch_;   // the nearest folder above that exists: folder names
    std::wstring aboveChild_;             // the name there that leads to ours

    Job* job_ = nullptr;
    tk::UniqueHandle jobThread_;
    bool armPending_ = false, readPending_ = false;
};

}  // namespace marksmith
