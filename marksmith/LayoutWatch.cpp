#include "LayoutWatch.h"

#include "toolkit/Application.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace marksmith {

namespace {

std::atomic<int> g_threadsAlive{0};

// The length of a "\\?\" or "\\.\" prefix at the start of a path, else 0.
size_t LongFormPrefix(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
                   path[3] == L'\\'
               ? 4
               : 0;
}

// A drive named alone is no folder: "C:" is the current folder of that
// drive, "\\?\C:" the volume itself. Their root is meant.
std::wstring AsFolder(std::wstring folder) {
    const size_t drive = LongFormPrefix(folder);
    if (folder.size() == drive + 2 && folder[drive + 1] == L':') folder += L'\\';
    return folder;
}

// The folder above `folder` (no backslash at its end), or empty at a root.
std::wstring ParentOf(const std::wstring& folder) {
    if (folder.empty() || folder.back() == L'\\') return {};  // "C:\" has none
    const size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0) return {};
    std::wstring parent = AsFolder(folder.substr(0, slash));
    if (parent.back() == L'\\') return parent;
    // "\\server", "\\?" and "\\?\UNC\server" are no folders.
    if (parent.find_first_not_of(L'\\') == std::wstring::npos) return {};
    const size_t prefix = LongFormPrefix(parent);
    if (prefix == 0 && parent.rfind(L"\\\\", 0) == 0 && parent.find(L'\\', 2) == std::wstring::npos) return {};
    if (prefix != 0 && parent.find(L'\\', prefix) == std::wstring::npos) return {};
    constexpr wchar_t kUnc[] = L"UNC\\";
    if (prefix != 0 && CompareStringOrdinal(parent.c_str() + prefix, 4, kUnc, 4, TRUE) == CSTR_EQUAL &&
        parent.find(L'\\', prefix + 4) == std::wstring::npos)
        return {};
    return parent;
}

std::wstring LeafOf(const std::wstring& folder) {
    const size_t slash = folder.find_last_of(L'\\');
    return slash == std::wstring::npos ? folder : folder.substr(slash + 1);
}

tk::UniqueHandle OpenFolder(const std::wstring& folder) {
    return tk::OwnFile(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
}

// Whether the names a change request told of include `wanted` (as Windows
// compares file names), or may: an empty name stands for an overflow.
bool Names(const std::vector<std::wstring>& names, const std::wstring& wanted) {
    return std::any_of(names.begin(), names.end(), [&](const std::wstring& name) {
        return name.empty() || CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), wanted.c_str(),
                                                    static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
    });
}

// Due times for SetWaitableTimer: negative, in 100 ns, from now.
LARGE_INTEGER After(DWORD milliseconds) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000;
    return due;
}

}  // namespace

// One change request on a folder. It is made from the user-interface thread,
// which outlives it (a request ends with the thread that made it); the
// buffer is the system's until the request is over, so a watch still
// listening is freed only once it has been cancelled and has completed.
struct LayoutFileWatcher::Watch {
    Watch(tk::UniqueHandle folder, DWORD filter)
        : Folder(std::move(folder)), Filter(filter), Event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    bool Listen() {
        if (!Event) return false;
        ResetEvent(Event.Get());
        Overlapped = {};
        Overlapped.hEvent = Event.Get();
        Listening = ReadChangesCall(Folder.Get(), Changes, sizeof Changes, FALSE, Filter, nullptr,
                                          &Overlapped, nullptr) != FALSE;
        return Listening;
    }

    // The request just completed: false when it failed (the folder was
    // removed, its share went away); `names` then stays empty. An overflow
    // of the buffer is told as one empty name: any name may have changed.
    bool Completed(std::vector<std::wstring>& names) {
        Listening = false;
        DWORD bytes = 0;
        if (!GetOverlappedResult(Folder.Get(), &Overlapped, &bytes, FALSE)) {
            if (GetLastError() != ERROR_NOTIFY_ENUM_DIR) return false;
            bytes = 0;
        }
        if (bytes == 0) names.emplace_back();
        for (DWORD offset = 0; bytes > 0 && offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
            const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(Changes + offset);
            const size_t length = std::min<size_t>(record->FileNameLength, bytes - offset - offsetof(FILE_NOTIFY_INFORMATION, FileName));
            names.emplace_back(record->FileName, length / sizeof(wchar_t));
            if (record->NextEntryOffset == 0) break;
            offset += record->NextEntryOffset;
        }
        return true;
    }

    // Cancels a request still running and waits up to `bound` for it to end;
    // false if it did not (the watch must then never be freed).
    bool End(DWORD bound) {
        if (!Listening) return true;
        CancelIoEx(Folder.Get(), &Overlapped);
        if (WaitForSingleObject(Event.Get(), bound) != WAIT_OBJECT_0) return false;
        Listening = false;
        return true;
    }

    tk::UniqueHandle Folder;
    DWORD Filter;
    tk::UniqueHandle Event;
    OVERLAPPED Overlapped = {};
    bool Listening = false;
    alignas(DWORD) BYTE Changes[16 * 1024];
};

// One piece of work for a short-lived thread, and what it brings back. The
// watcher and the thread both hold it; the last of them frees it, so a thread
// that a stop gave up waiting for frees what is its own when it ends.
struct LayoutFileWatcher::Job {
    Job(bool arm, std::wstring path, std::wstring folder, LayoutFileReader reader)
        : Arm(arm), Path(std::move(path)), Folder(std::move(folder)), Reader(std::move(reader)) {
        ++g_threadsAlive;
    }
    ~Job() { --g_threadsAlive; }

    void Release() {
        if (--Holders == 0) delete this;
    }

    static DWORD WINAPI Run(void* parameter) {
        auto* job = static_cast<Job*>(parameter);
        try {
            job->Work();
        } catch (...) {
            // Out of memory: the layout in force stays, and nothing is watched
            // until the next try.
        }
        job->Release();
        return 0;
    }

    // The watches it replaces end here, off the user-interface thread; then,
    // when arming, the folder and the nearest existing folder above it are
    // opened (slow on a share out of reach); then the file is read.
    void Work() {
        for (auto& watch : Retired) {
            if (!watch->End(INFINITE)) watch.release();
        }
        Retired.clear();
        if (ReaderTaken) return;
        if (Arm) {
            FolderHandle = OpenFolder(Folder);
            FolderError = FolderHandle ? ERROR_SUCCESS : GetLastError();
            std::wstring child = LeafOf(Folder);
            for (std::wstring above = ParentOf(Folder); !above.empty(); above = ParentOf(above)) {
                AboveHandle = OpenFolder(above);
                const DWORD error = GetLastError();
                if (AboveHandle) {
                    AboveChild = child;
                    break;
                }
                // Only a folder that is not there sends us further up.
                if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) break;
                child = LeafOf(above);
            }
        }
        Reading = Reader.Read(Path);
        Done = true;
    }

    const bool Arm;
    const std::wstring Path, Folder;
    LayoutFileReader Reader;
    std::vector<std::unique_ptr<Watch>> Retired;
    tk::UniqueHandle FolderHandle, AboveHandle;
    DWORD FolderError = ERROR_SUCCESS;
    std::wstring AboveChild;
    LayoutReading Reading;
    bool Done = false;
    bool ReaderTaken = false;  // set before the thread runs: no work but the watches' end
    std::atomic<int> Holders{2};
};

LayoutFileWatcher::LayoutFileWatcher() = default;
LayoutFileWatcher::~LayoutFileWatcher() { Stop(); }

bool LayoutFileWatcher::OnFixedDrive(const std::wstring& folder) {
    // A drive letter's type is the system's own record: no I/O to a share.
    if (folder.size() < 2 || folder[1] != L':') return false;  // a share, or a \\?\ path
    const wchar_t root[] = {folder[0], L':', L'\\', 0};
    if (GetDriveTypeW(root) != DRIVE_FIXED) return false;
    // Asked from the root down, and no further than the first folder that
    // leads elsewhere: each question then touches this drive only, since the
    // attributes of such a folder are its own, not its target's.
    if (folder.size() > 2 && folder[2] != L'\\') return false;  // "C:x", relative to that drive's current folder
    for (size_t slash = folder.find(L'\\', 3);; slash = folder.find(L'\\', slash + 1)) {
        const std::wstring part = folder.substr(0, slash);
        if (part.size() > 3) {
            const DWORD attributes = FolderAttributesCall(part.c_str());
            // Not there (yet), or not ours to look at: nothing seen leads elsewhere.
            if (attributes == INVALID_FILE_ATTRIBUTES) return true;
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
        }
        if (slash == std::wstring::npos || slash + 1 == folder.size()) return true;
    }
}

int LayoutFileWatcher::ThreadsAlive() { return g_threadsAlive.load(); }

bool LayoutFileWatcher::Start(const std::wstring& path, Language language, HWND window, UINT message) {
    Stop();
    timer_.Reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    if (!timer_ || !tk::Application::Instance().WatchHandle(timer_.Get(), [this] { TimerDue(); })) {
        timer_.Reset();
        return false;
    }
    path_ = path;
    const size_t slash = path.find_last_of(L'\\');
    folder_ = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    name_ = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    folder_ = AsFolder(folder_);
    reader_.emplace(language);
    inPlace_ = WorksInPlace(folder_);
    window_ = window;
    message_ = message;
    // A message of this number with another value (a stray post) carries no
    // reading of ours, and its lParam is never followed.
    cookie_ = (reinterpret_cast<WPARAM>(this) ^ static_cast<WPARAM>(GetTickCount64() * 0x9E3779B97F4A7C15ull)) | 1;
    due_ = Due::Nothing;
    retryDelay_ = rearmDelay_ = rewatchDelay_ = 0;
    running_ = true;
    StartJob(true);
    return true;
}

bool LayoutFileWatcher::Stop() {
    if (!running_) return true;
    running_ = false;
    tk::Application& application = tk::Application::Instance();
    application.UnwatchHandle(timer_.Get());
    timer_.Reset();
    due_ = Due::Nothing;
    armPending_ = readPending_ = false;
    bool ended = true;
    if (job_) {
        application.UnwatchHandle(jobThread_.Get());
        DWORD waited = WaitForSingleObject(jobThread_.Get(), StopBound);
        if (waited == WAIT_TIMEOUT) {
            // Held in a call to a folder out of reach: a network open can take
            // half a minute. Cancelled where the system allows; never waited
            // for without a bound.
            CancelSynchronousIo(jobThread_.Get());
            waited = WaitForSingleObject(jobThread_.Get(), StopBound);
        }
        ended = waited == WAIT_OBJECT_0;
        std::exchange(job_, nullptr)->Release();
        jobThread_.Reset();
    }
    for (auto* watch : {&folderWatch_, &aboveWatch_}) {
        if (!*watch) continue;
        application.UnwatchHandle((*watch)->Event.Get());
        if (!(*watch)->End(StopBound)) watch->release();  // the system may still write its buffer
        watch->reset();
    }
    reader_.reset();
    MSG queued;
    while (PeekMessageW(&queued, window_, message_, message_, PM_REMOVE)) Take(queued.wParam, queued.lParam);
    cookie_ = 0;
    return ended;
}

void LayoutFileWatcher::StartJob(bool arm) {
    if (!running_) return;
    if (job_ || !reader_) {
        (arm ? armPending_ : readPending_) = true;
        return;
    }
    auto* job = new Job(arm, path_, folder_, std::move(*reader_));
    reader_.reset();
    if (arm) {
        for (auto* watch : {&folderWatch_, &aboveWatch_}) {
            if (!*watch) continue;
            tk::Application::Instance().UnwatchHandle((*watch)->Event.Get());
            job->Retired.push_back(std::move(*watch));
        }
    }
    if (inPlace_) {
        Job::Run(job);  // frees nothing: the watcher still holds it
        Finish(job);
        return;
    }
    // Held until it is watched: one that cannot be does none of the work.
    jobThread_.Reset(CreateThread(nullptr, 0, Job::Run, job, CREATE_SUSPENDED, nullptr));
    if (jobThread_ && tk::Application::Instance().WatchHandle(jobThread_.Get(), [this] { JobDone(); })) {
        job_ = job;
        ResumeThread(jobThread_.Get());
        return;
    }
    // Out of threads, or of room in the loop's wait, for now: the reader
    // comes back untouched (a reading taken now would be lost, and the file
    // would look unchanged to the next), and tried again later.
    reader_.emplace(std::move(job->Reader));
    if (jobThread_) {
        // It only ends the watches it was given, off this thread, and frees the job.
        job->ReaderTaken = true;
        ResumeThread(jobThread_.Get());
        jobThread_.Reset();
    } else {
        job->Holders = 1;  // no thread will let go of it
        for (auto& watch : job->Retired) {
            if (!watch->End(StopBound)) watch.release();  // the system may still write its buffer
        }
    }
    job->Release();
    Schedule(arm ? Due::Rearm : Due::Read, 1000);
}

void LayoutFileWatcher::JobDone() {
    tk::Application::Instance().UnwatchHandle(jobThread_.Get());
    jobThread_.Reset();
    Finish(std::exchange(job_, nullptr));
}

void LayoutFileWatcher::Finish(Job* job) {
    reader_.emplace(std::move(job->Reader));
    const bool arm = job->Arm, done = job->Done;
    const bool folderMissing = job->FolderError == ERROR_FILE_NOT_FOUND || job->FolderError == ERROR_PATH_NOT_FOUND;
    LayoutReading reading = std::move(job->Reading);
    if (arm) TakeWatches(*job);
    job->Release();

    if (!done) {
        Schedule(arm ? Due::Rearm : Due::Read, 1000);
    } else if (reading.ReadAgain) {
        retryDelay_ = retryDelay_ == 0 ? 250 : std::min(retryDelay_ * 2, LongestRetry);
        Schedule(Due::Read, retryDelay_);
    } else {
        retryDelay_ = 0;
    }
    if (arm && done) {
        // Watched: the folder itself, or, while it is not there, the folder
        // above on the way to it.
        if (folderWatch_ || (aboveWatch_ && folderMissing)) {
            rearmDelay_ = 0;
        } else {
            // Nothing to wait on (a share out of reach, a folder there that
            // takes no request): tried again, less and less often, only while
            // it lasts.
            rearmDelay_ = rearmDelay_ == 0 ? 1000 : std::min(rearmDelay_ * 2, LongestRearm);
            Schedule(Due::Rearm, rearmDelay_);
        }
    }
    Post(std::move(reading));

    if (std::exchange(armPending_, false)) {
        readPending_ = false;  // an arm reads too
        StartJob(true);
    } else if (std::exchange(readPending_, false)) {
        StartJob(false);
    }
}

void LayoutFileWatcher::TakeWatches(Job& job) {
    auto take = [](tk::UniqueHandle& folder, DWORD filter, std::unique_ptr<Watch>& watch, auto changed) {
        if (!folder) return;
        auto made = std::make_unique<Watch>(std::move(folder), filter);
        if (made->Listen() && tk::Application::Instance().WatchHandle(made->Event.Get(), changed)) {
            watch = std::move(made);
        } else if (!made->End(INFINITE)) {
            made.release();  // still the system's: never freed
        }
    };
    take(job.FolderHandle, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE,
         folderWatch_, [this] { FolderChanged(); });
    take(job.AboveHandle, FILE_NOTIFY_CHANGE_DIR_NAME, aboveWatch_, [this] { AboveChanged(); });
    aboveChild_ = job.AboveChild;
}

void LayoutFileWatcher::Unwatch(const Watch& watch) {
    tk::Application::Instance().UnwatchHandle(watch.Event.Get());
}

void LayoutFileWatcher::WatchFailed(const Watch& watch) {
    Unwatch(watch);  // its event stays set until the watch is made again
    // Both watches of one arming may fail: the pause grows once for them.
    if (due_ == Due::Rearm) return;
    if (rewatchDelay_ == 0) {
        // The folder was removed or renamed, its share went away: at once.
        rewatchDelay_ = 1000;
        StartJob(true);
    } else {
        // Failed again without telling of any change (a share that refuses
        // every request as soon as it is made): no loop that never rests.
        Schedule(Due::Rearm, rewatchDelay_);
        rewatchDelay_ = std::min(rewatchDelay_ * 2, LongestRearm);
    }
}

void LayoutFileWatcher::FolderChanged() {
    std::vector<std::wstring> names;
    if (!folderWatch_->Completed(names)) {
        WatchFailed(*folderWatch_);
        return;
    }
    rewatchDelay_ = 0;
    if (!folderWatch_->Listen()) {
        WatchFailed(*folderWatch_);
        return;
    }
    // Read once the save has settled; sooner than a retry that is due.
    if (Names(names, name_)) Schedule(Due::Read, SettleTime);
}

void LayoutFileWatcher::AboveChanged() {
    std::vector<std::wstring> names;
    if (!aboveWatch_->Completed(names)) {
        WatchFailed(*aboveWatch_);
        return;
    }
    rewatchDelay_ = 0;
    // A folder came or went on the way to ours: ours may be there now, or
    // gone, or another one by its name. Folders beside it change nothing.
    if (Names(names, aboveChild_)) {
        Unwatch(*aboveWatch_);
        StartJob(true);
    } else if (!aboveWatch_->Listen()) {
        WatchFailed(*aboveWatch_);
    }
}

void LayoutFileWatcher::TimerDue() {
    const Due due = std::exchange(due_, Due::Nothing);
    if (due != Due::Nothing) StartJob(due == Due::Rearm);
}

void LayoutFileWatcher::Schedule(Due due, DWORD milliseconds) {
    // One timer: a read asked for while the watches are to be made again
    // does not put that off for good; the arming reads too.
    if (due_ == Due::Rearm) due = Due::Rearm;
    const LARGE_INTEGER when = After(milliseconds);
    if (SetWaitableTimer(timer_.Get(), &when, 0, nullptr, nullptr, FALSE)) due_ = due;
}

void LayoutFileWatcher::Post(LayoutReading reading) {
    if (!reading.Layout && reading.Balloon.empty()) return;
    auto owned = std::make_unique<LayoutReading>(std::move(reading));
    if (PostMessageW(window_, message_, cookie_, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

std::unique_ptr<LayoutReading> LayoutFileWatcher::Take(WPARAM wParam, LPARAM lParam) const {
    if (cookie_ == 0 || wParam != cookie_ || lParam == 0) return nullptr;
    return std::unique_ptr<LayoutReading>(reinterpret_cast<LayoutReading*>(lParam));
}

LayoutFileWatcher::State LayoutFileWatcher::CurrentState() const {
    if (!running_) return State::Stopped;
    if (job_) return State::Working;
    return due_ == Due::Nothing ? State::Waiting : State::WaitingToRead;
}

}  // namespace marksmith
