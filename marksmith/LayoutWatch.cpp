#include "LayoutWatch.h"

#include <algorithm>
#include <utility>

namespace marksmith {

namespace {

void CloseChangeNotification(HANDLE handle) { FindCloseChangeNotification(handle); }
using UniqueChangeWatch = tk::Unique<HANDLE, CloseChangeNotification>;

UniqueChangeWatch WatchFolderNames(const std::wstring& folder) {
    const HANDLE handle = FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
    return UniqueChangeWatch(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The folder above `folder` (no backslash at its end), or empty at a root.
std::wstring ParentOf(const std::wstring& folder) {
    const size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0) return {};
    std::wstring parent = folder.substr(0, slash);
    // "C:" alone is the current folder of that drive, "\\server" no folder.
    if (parent.size() == 2 && parent[1] == L':') return parent + L'\\';
    if (parent.find_first_not_of(L'\\') == std::wstring::npos) return {};
    if (parent.rfind(L"\\\\", 0) == 0 && parent.find(L'\\', 2) == std::wstring::npos) return {};
    return parent;
}

// Due times for SetWaitableTimer: negative, in 100 ns, from now.
LARGE_INTEGER After(DWORD milliseconds) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000;
    return due;
}

// The thread's own state; it frees it when it ends, so a thread that ends
// after Stop gave up waiting for it still holds only what is its own.
class Worker {
public:
    Worker(LayoutFileWatcher::Shared* shared, HANDLE stop, const std::wstring& path,
           Language language, HWND window, UINT message, WPARAM cookie)
        : shared_(shared), stop_(stop), reader_(language), path_(path), window_(window),
          message_(message), cookie_(cookie) {
        const size_t slash = path.find_last_of(L'\\');
        folder_ = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        name_ = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
        if (folder_.size() == 2 && folder_[1] == L':') folder_ += L'\\';
    }
    ~Worker() {
        StopListening();
        shared_->State = LayoutFileWatcher::State::Stopped;
        shared_->Release();
    }

    static DWORD WINAPI Run(void* parameter) {
        std::unique_ptr<Worker> worker(static_cast<Worker*>(parameter));
        try {
            worker->Loop();
        } catch (...) {
            // Out of memory: the layout in force stays, the thread ends.
        }
        return 0;
    }

private:
    enum class Due { Nothing, Read, Rearm };

    void Loop() {
        timer_.Reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
        event_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!timer_ || !event_) return;
        Arm();
        for (;;) {
            HANDLE handles[4] = {stop_.Get(), timer_.Get()};
            DWORD count = 2;
            const DWORD listenIndex = listening_ ? count : MAXDWORD;
            if (listening_) handles[count++] = event_.Get();
            const DWORD namesIndex = names_ ? count : MAXDWORD;
            if (names_) handles[count++] = names_.Get();
            shared_->State = due_ == Due::Nothing ? LayoutFileWatcher::State::Waiting
                                                  : LayoutFileWatcher::State::WaitingToRead;
            const DWORD signalled = WaitForMultipleObjects(count, handles, FALSE, INFINITE) - WAIT_OBJECT_0;
            shared_->State = LayoutFileWatcher::State::Working;
            if (signalled == 0 || signalled >= count) return;
            if (signalled == 1) {
                const Due due = std::exchange(due_, Due::Nothing);
                if (due == Due::Rearm) Arm();
                if (due == Due::Read) ReadNow();
            } else if (signalled == listenIndex) {
                Changed();
            } else if (signalled == namesIndex) {
                // A folder came or went beside ours or above it: ours may
                // be there now, or gone, or another one by its name.
                Arm();
            }
        }
    }

    // Watches the folder for changes of names, sizes and last-write times,
    // and the folder above it for folders coming and going. A folder that
    // does not exist yet: the nearest one above it that exists is watched
    // for that. Then the file is read.
    void Arm() {
        StopListening();
        names_.Reset();
        directory_ = tk::OwnFile(CreateFileW(folder_.c_str(), FILE_LIST_DIRECTORY,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                                             nullptr));
        const bool watched = directory_ && Listen();
        if (!watched) directory_.Reset();
        for (std::wstring above = ParentOf(folder_); !above.empty() && !names_; above = ParentOf(above)) {
            names_ = WatchFolderNames(above);
            const DWORD error = GetLastError();
            // Only a folder that is not there sends us further up.
            if (!names_ && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) break;
        }
        ReadNow();
        if (watched || names_) {
            rearmDelay_ = 0;
        } else {
            // Nothing to wait on (a share out of reach): tried again, less
            // and less often, only while it lasts.
            rearmDelay_ = rearmDelay_ == 0 ? 1000 : std::min(rearmDelay_ * 2, LayoutFileWatcher::LongestRearm);
            Schedule(Due::Rearm, rearmDelay_);
        }
    }

    bool Listen() {
        ResetEvent(event_.Get());
        overlapped_ = {};
        overlapped_.hEvent = event_.Get();
        listening_ = ReadDirectoryChangesW(directory_.Get(), changes_, sizeof changes_, FALSE,
                                           FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                               FILE_NOTIFY_CHANGE_LAST_WRITE,
                                           nullptr, &overlapped_, nullptr) != FALSE;
        return listening_;
    }

    // The buffer is the system's until the request is over: cancelled and
    // waited for before anything else may have it.
    void StopListening() {
        if (listening_) {
            CancelIo(directory_.Get());
            DWORD bytes = 0;
            GetOverlappedResult(directory_.Get(), &overlapped_, &bytes, TRUE);
            listening_ = false;
        }
        directory_.Reset();
    }

    void Changed() {
        DWORD bytes = 0;
        listening_ = false;
        if (!GetOverlappedResult(directory_.Get(), &overlapped_, &bytes, FALSE) &&
            GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
            // The folder was removed, or its share went away.
            Arm();
            return;
        }
        // No records (more changes than the buffer holds): any may be ours.
        bool ours = bytes == 0;
        for (DWORD offset = 0; !ours && bytes > 0 && offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
            const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(changes_ + offset);
            const int length = static_cast<int>(record->FileNameLength / sizeof(wchar_t));
            ours = CompareStringOrdinal(record->FileName, length, name_.c_str(), static_cast<int>(name_.size()),
                                        TRUE) == CSTR_EQUAL;
            if (record->NextEntryOffset == 0) break;
            offset += record->NextEntryOffset;
        }
        if (!Listen()) {
            Arm();
            return;
        }
        // Read once the save has settled; sooner than a retry that is due.
        if (ours) Schedule(Due::Read, LayoutFileWatcher::SettleTime);
    }

    void ReadNow() {
        LayoutReading reading = reader_.Read(path_);
        if (reading.ReadAgain) {
            retryDelay_ = retryDelay_ == 0 ? 250 : std::min(retryDelay_ * 2, LayoutFileWatcher::LongestRetry);
            Schedule(Due::Read, retryDelay_);
        } else {
            retryDelay_ = 0;
        }
        if (!reading.Layout && reading.Balloon.empty()) return;
        // No reading once a stop is asked for: the window may be going.
        if (WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0) return;
        auto owned = std::make_unique<LayoutReading>(std::move(reading));
        if (PostMessageW(window_, message_, cookie_, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
    }

    void Schedule(Due due, DWORD milliseconds) {
        const LARGE_INTEGER when = After(milliseconds);
        if (SetWaitableTimer(timer_.Get(), &when, 0, nullptr, nullptr, FALSE)) due_ = due;
    }

    LayoutFileWatcher::Shared* shared_;
    tk::UniqueHandle stop_;
    LayoutFileReader reader_;
    std::wstring path_, folder_, name_;
    HWND window_;
    UINT message_;
    WPARAM cookie_;

    tk::UniqueHandle timer_, event_, directory_;
    UniqueChangeWatch names_;
    OVERLAPPED overlapped_ = {};
    bool listening_ = false;
    alignas(DWORD) BYTE changes_[16 * 1024];
    Due due_ = Due::Nothing;
    DWORD retryDelay_ = 0, rearmDelay_ = 0;
};

}  // namespace

bool LayoutFileWatcher::Start(const std::wstring& path, Language language, HWND window, UINT message) {
    Stop();
    stop_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE stopCopy = nullptr;
    if (!stop_ || !DuplicateHandle(GetCurrentProcess(), stop_.Get(), GetCurrentProcess(), &stopCopy, 0, FALSE,
                                   DUPLICATE_SAME_ACCESS)) {
        stop_.Reset();
        return false;
    }
    if (shared_) shared_->Release();
    shared_ = new Shared;
    window_ = window;
    message_ = message;
    // A message of this number with another value (a stray post) carries no
    // reading of ours, and its lParam is never followed.
    cookie_ = reinterpret_cast<WPARAM>(shared_) ^ static_cast<WPARAM>(GetTickCount64() * 0x9E3779B97F4A7C15ull);
    auto worker = std::make_unique<Worker>(shared_, stopCopy, path, language, window, message, cookie_);
    thread_.Reset(CreateThread(nullptr, 0, Worker::Run, worker.get(), 0, nullptr));
    if (!thread_) {
        stop_.Reset();
        return false;  // the worker, freed, let go of its hold
    }
    worker.release();
    return true;
}

bool LayoutFileWatcher::Stop() {
    if (!thread_) return true;
    SetEvent(stop_.Get());
    DWORD waited = WaitForSingleObject(thread_.Get(), StopBound);
    if (waited == WAIT_TIMEOUT) {
        // Held in a call to a folder out of reach: a network open can take
        // half a minute. Cancelled where the system allows; never waited for
        // without a bound.
        CancelSynchronousIo(thread_.Get());
        waited = WaitForSingleObject(thread_.Get(), StopBound);
    }
    thread_.Reset();
    stop_.Reset();
    MSG queued;
    while (PeekMessageW(&queued, window_, message_, message_, PM_REMOVE)) Take(queued.wParam, queued.lParam);
    return waited == WAIT_OBJECT_0;
}

std::unique_ptr<LayoutReading> LayoutFileWatcher::Take(WPARAM wParam, LPARAM lParam) const {
    if (!shared_ || wParam != cookie_ || lParam == 0) return nullptr;
    return std::unique_ptr<LayoutReading>(reinterpret_cast<LayoutReading*>(lParam));
}

LayoutFileWatcher::State LayoutFileWatcher::CurrentState() const {
    return shared_ ? shared_->State.load() : State::Stopped;
}

}  // namespace marksmith
