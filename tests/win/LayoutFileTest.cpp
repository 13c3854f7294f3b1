// The main program's reading of layout.txt: what a read brings (a layout, a
// text told once, a failure that keeps the layout in force), and the thread
// that reads it when its folder says it changed.
#include "core/Texts.h"
#include "marksmith/LayoutFile.h"
#include "marksmith/LayoutWatch.h"
#include "marksmith/MainForm.h"
#include "marksmith/Settings.h"
#include "tests/win/OtherRights.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Application.h"
#include "toolkit/Handle.h"
#include "toolkit/Shell.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace marksmith {
namespace {

using testing::PumpUntil;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

constexpr wchar_t kUnreadable[] = L"layout.txt cannot be opened at the moment; the layout in use stays.";

// Writes the file with the last-write time given, so that a rewrite of the
// same size can look the same to its size and time.
void WriteWithTime(const std::wstring& path, const std::string& content, DWORD time) {
    WriteWholeFile(path, content);
    tk::UniqueHandle file =
        tk::OwnFile(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME stamp{time * 10000000u, 0x01D00000};
    ASSERT_TRUE(file && SetFileTime(file.Get(), nullptr, nullptr, &stamp));
}

class LayoutFileTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsFolder = folder_.Path(); }
    void TearDown() override { OpenLayoutFileCall = CreateFileW; }

    // Every write with the same last-write time: only the bytes tell them apart.
    void Write(const std::string& content) { WriteWithTime(path_, content, 7); }
    LayoutReading Read() { return reader_.Read(path_); }

    TempFolder folder_;
    std::wstring path_ = folder_.Path() + L"layout.txt";
    LayoutFileReader reader_{Language::English};
};

TEST_F(LayoutFileTest, ChangesAreReadByTheirBytesAndMistakesToldOncePerContent) {
    auto reading = Read();
    ASSERT_TRUE(reading.Layout) << "no file: the built-in layout";
    EXPECT_TRUE(*reading.Layout == BuiltInLayout());
    EXPECT_TRUE(reading.Balloon.empty());
    EXPECT_FALSE(reading.ReadAgain);
    EXPECT_FALSE(Read().Layout) << "still none: nothing new";

    Write("q \xCE\xA9 U+1F600\r\n- none\r\n");
    reading = Read();
    ASSERT_TRUE(reading.Layout);
    EXPECT_TRUE(reading.Balloon.empty());
    EXPECT_EQ(reading.Layout->Character('Q', false), 0x03A9u);
    EXPECT_EQ(reading.Layout->Character('Q', true), 0x1F600u);
    EXPECT_EQ(reading.Layout->Character('-', false), 0u);
    EXPECT_FALSE(Read().Layout) << "nothing new, nothing brought";

    // Same size, same time (a quick second save on a FAT volume): other bytes.
    Write("q \xCE\xA3 U+1F600\r\n- none\r\n");
    reading = Read();
    ASSERT_TRUE(reading.Layout) << "a second edit of the same size and time";
    EXPECT_EQ(reading.Layout->Character('Q', false), 0x03A3u);

    const std::string bad = "q \xCE\xA9\r\n# fine\r\nx U+D800\r\nkey a\r\n";
    Write(bad);
    reading = Read();
    ASSERT_TRUE(reading.Layout);
    EXPECT_EQ(reading.Balloon, L"layout.txt, line 3: U+D800 to U+DFFF are halves of a pair, not characters. "
                               L"2 lines skipped; the others apply.");
    EXPECT_EQ(reading.Layout->Character('Q', false), 0x03A9u) << "the other lines apply";
    EXPECT_EQ(reading.Layout->Character('-', false), 0x2014u);

    Write(bad);  // saved again, unchanged
    reading = Read();
    EXPECT_FALSE(reading.Layout);
    EXPECT_TRUE(reading.Balloon.empty()) << "the same content is told once";
    Write(bad + "# and a comment\r\n");
    reading = Read();
    EXPECT_TRUE(reading.Layout);
    EXPECT_TRUE(reading.Balloon.empty()) << "the same mistake is told once";

    Write("q U+00\r\n- none\r\n");
    EXPECT_NE(Read().Balloon.find(L"line 1: U+ needs 4 to 6 hex digits. 1 line skipped"), std::wstring::npos);

    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    reading = Read();
    ASSERT_TRUE(reading.Layout);
    EXPECT_TRUE(*reading.Layout == BuiltInLayout()) << "a removed file gives the built-in layout";
    Write("q U+00\r\n- none\r\n");
    EXPECT_FALSE(Read().Balloon.empty()) << "a mistake told before the file went is told again";
}

TEST_F(LayoutFileTest, AFileThatCannotBeUsedKeepsTheLayoutInForceAndIsToldOnce) {
    Write("q \xCE\xA9\n");
    ASSERT_TRUE(Read().Layout);

    struct Case {
        const char* Name;
        std::string Content;
        std::wstring Balloon;
    };
    const Case cases[] = {
        {"not UTF-8", "q \xA4\n", L"layout.txt is not UTF-8 text (line 1) and was not read; the layout in use "
                                  L"stays. Save it as UTF-8."},
        {"too large", std::string(64 * 1024 + 1, '#'),
         L"layout.txt is larger than 64 KB and was not read; the layout in use stays."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Write(c.Content);
        const auto reading = Read();
        EXPECT_FALSE(reading.Layout);
        EXPECT_FALSE(reading.ReadAgain);
        EXPECT_EQ(reading.Balloon, c.Balloon);
        Write(c.Content + "\n");
        EXPECT_TRUE(Read().Balloon.empty()) << "told once";
    }

    // Held by an editor that shares nothing while it saves: read again, told
    // only when it stays so, read once it is free.
    Write("q \xE2\x88\x9E\n");
    {
        tk::UniqueHandle held = tk::OwnFile(
            CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        for (int failure = 1; failure <= LayoutFileReader::kFailuresBeforeTelling + 2; ++failure) {
            SCOPED_TRACE(failure);
            const auto reading = Read();
            EXPECT_FALSE(reading.Layout);
            EXPECT_TRUE(reading.ReadAgain);
            EXPECT_EQ(reading.Balloon, failure == LayoutFileReader::kFailuresBeforeTelling ? kUnreadable : L"");
        }
    }
    const auto reading = Read();
    ASSERT_TRUE(reading.Layout);
    EXPECT_FALSE(reading.ReadAgain);
    EXPECT_EQ(reading.Layout->Character('Q', false), 0x221Eu);
}

// Only "not found" means the file is gone; a file denied to us, or on a
// share out of reach, keeps the layout in force and is told once it lasts.
HANDLE WINAPI FailingOpen(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
DWORD g_openError = 0;
HANDLE WINAPI FailingOpen(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    SetLastError(g_openError);
    return INVALID_HANDLE_VALUE;
}

TEST_F(LayoutFileTest, OnlyAFileNotFoundGivesTheBuiltInLayoutBack) {
    struct Case {
        DWORD Error;
        bool Gone;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, true},   {ERROR_PATH_NOT_FOUND, true},       {ERROR_ACCESS_DENIED, false},
        {ERROR_SHARING_VIOLATION, false}, {ERROR_LOCK_VIOLATION, false},    {ERROR_BAD_NETPATH, false},
        {ERROR_NETNAME_DELETED, false}, {ERROR_NOT_READY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        LayoutFileReader reader(Language::English);
        OpenLayoutFileCall = CreateFileW;
        Write("q \xCE\xA9\n");
        ASSERT_TRUE(reader.Read(path_).Layout);
        OpenLayoutFileCall = FailingOpen;
        g_openError = c.Error;
        for (int failure = 1; failure <= LayoutFileReader::kFailuresBeforeTelling; ++failure) {
            const auto reading = reader.Read(path_);
            if (c.Gone) {
                ASSERT_TRUE(reading.Layout);
                EXPECT_TRUE(*reading.Layout == BuiltInLayout());
                EXPECT_FALSE(reading.ReadAgain);
                EXPECT_TRUE(reading.Balloon.empty());
                break;
            }
            EXPECT_FALSE(reading.Layout) << "the layout in force stays";
            EXPECT_TRUE(reading.ReadAgain);
            EXPECT_EQ(reading.Balloon, failure == LayoutFileReader::kFailuresBeforeTelling ? kUnreadable : L"");
        }
    }
    // A folder by the file's name is no layout file either.
    OpenLayoutFileCall = CreateFileW;
    LayoutFileReader reader(Language::English);
    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
    const auto reading = reader.Read(path_);
    ASSERT_TRUE(reading.Layout);
    EXPECT_TRUE(*reading.Layout == BuiltInLayout());
    EXPECT_FALSE(reading.ReadAgain);
    RemoveDirectoryW(path_.c_str());
}

// The watcher, posting its readings to a window of this thread; the test's
// pumping answers the handles it waits on, as the program's loop does.
class LayoutWatchTest : public ::testing::Test {
protected:
    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* test = reinterpret_cast<LayoutWatchTest*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (test && message == kMessage) {
            if (auto reading = test->watcher_.Take(wParam, lParam)) test->readings_.push_back(*reading);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    static constexpr UINT kMessage = WM_APP + 7;

    void SetUp() override {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Receive;
        windowClass.lpszClassName = L"MarksmithLayoutWatchTest";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    void TearDown() override {
        watcher_.Stop();
        DestroyWindow(window_);
        OpenLayoutFileCall = CreateFileW;
        LayoutFileWatcher::StopBound = 1500;
        LayoutFileWatcher::WorksInPlace = LayoutFileWatcher::OnFixedDrive;
        LayoutFileWatcher::ReadChangesCall = ReadDirectoryChangesW;
        LayoutFileWatcher::FolderAttributesCall = GetFileAttributesW;
        LayoutFileWatcher::SettleTime = 100;
    }
    // The work done on this thread, as on a fixed drive, or on short-lived
    // threads, as on a share.
    static void WorkInPlace(bool inPlace) {
        LayoutFileWatcher::WorksInPlace = inPlace ? [](const std::wstring&) { return true; }
                                                  : [](const std::wstring&) { return false; };
    }

    void Start(const std::wstring& path) { ASSERT_TRUE(watcher_.Start(path, Language::English, window_, kMessage)); }
    // Waits for a reading that brings Q this character, and for the watcher
    // to rest again without a timer.
    bool WaitForQ(char32_t character) {
        return PumpUntil([&] {
            return !readings_.empty() && readings_.back().Layout &&
                   readings_.back().Layout->Character('Q', false) == character &&
                   watcher_.CurrentState() == LayoutFileWatcher::State::Waiting;
        });
    }

    TempFolder folder_;
    std::wstring path_ = folder_.Path() + L"layout.txt";
    HWND window_ = nullptr;
    LayoutFileWatcher watcher_;
    std::vector<LayoutReading> readings_;
};

// Each case with the work done in place and on short-lived threads.
class LayoutWatchBothWays : public LayoutWatchTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        LayoutWatchTest::SetUp();
        WorkInPlace(GetParam());
    }
};
INSTANTIATE_TEST_SUITE_P(, LayoutWatchBothWays, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InPlace" : "OnAThread"; });

// The change requests the watches make, counted.
std::atomic<int> g_requests{0};
BOOL WINAPI CountedRequest(HANDLE folder, void* buffer, DWORD length, BOOL subtree, DWORD filter, DWORD* returned,
                           OVERLAPPED* overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine) {
    ++g_requests;
    return ReadDirectoryChangesW(folder, buffer, length, subtree, filter, returned, overlapped, routine);
}

TEST_P(LayoutWatchBothWays, SavesInPlaceByRenameAndASameSizeSameTimeEditAreTakenUpAndTheWatcherRests) {
    WriteWithTime(path_, "q \xCE\xA9\n", 3);
    Start(path_);
    ASSERT_TRUE(WaitForQ(0x03A9)) << "read at start";
    EXPECT_EQ(watcher_.CurrentState(), LayoutFileWatcher::State::Waiting) << "no timer while nothing happens";

    // An editor that writes a new file and renames it over the old one
    // changes only names in the folder.
    const std::wstring saved = folder_.Path() + L"layout.txt~new";
    WriteWholeFile(saved, "q \xE2\x88\x9E\n");
    ASSERT_TRUE(MoveFileExW(saved.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(WaitForQ(0x221E)) << "saved by a rename";

    WriteWithTime(path_, "q \xE2\x88\x91\n", 3);
    WriteWithTime(path_, "q \xE2\x88\x8F\n", 3);
    ASSERT_TRUE(WaitForQ(0x220F)) << "a second edit of the same size and time";

    // marksmith.ini beside it brings nothing: once its change has been
    // taken (the folder's request made again), no read is due.
    const size_t before = readings_.size();
    g_requests = 0;
    LayoutFileWatcher::ReadChangesCall = CountedRequest;
    const DWORD settle = std::exchange(LayoutFileWatcher::SettleTime, 60000);
    WriteWholeFile(folder_.Path() + L"marksmith.ini", "[Options]\r\n");
    ASSERT_TRUE(PumpUntil([&] { return g_requests > 0; }));
    EXPECT_EQ(watcher_.CurrentState(), LayoutFileWatcher::State::Waiting) << "a read due for marksmith.ini";
    LayoutFileWatcher::SettleTime = settle;
    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return readings_.size() > before && readings_.back().Layout &&
                                       *readings_.back().Layout == BuiltInLayout(); }));
    EXPECT_EQ(readings_.size(), before + 1);
}

TEST_P(LayoutWatchBothWays, AFileHeldByItsEditorIsReadAgainOnATimerToldOnceItLastsAndReadWhenFree) {
    WriteWholeFile(path_, "q \xCE\xA9\n");
    Start(path_);
    ASSERT_TRUE(WaitForQ(0x03A9));
    {
        tk::UniqueHandle held = tk::OwnFile(
            CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(held.Get(), "q x\n", 4, &written, nullptr));
        ASSERT_TRUE(SetEndOfFile(held.Get()));
        ASSERT_TRUE(PumpUntil([&] { return watcher_.CurrentState() == LayoutFileWatcher::State::WaitingToRead; }))
            << "a timer runs while a read is pending";
        ASSERT_TRUE(PumpUntil([&] { return !readings_.empty() && readings_.back().Balloon == kUnreadable; }));
        EXPECT_FALSE(readings_.back().Layout) << "the layout in force stays";
        EXPECT_EQ(watcher_.CurrentState() == LayoutFileWatcher::State::Waiting, false) << "still read again";
    }
    ASSERT_TRUE(WaitForQ(U'x')) << "read once free, and no timer after that";
    int told = 0;
    for (const LayoutReading& reading : readings_) told += reading.Balloon == kUnreadable;
    EXPECT_EQ(told, 1);
}

TEST_P(LayoutWatchBothWays, AFolderThatDoesNotExistYetIsWaitedForWithoutATimer) {
    const std::wstring folder = folder_.Path() + L"later";
    const std::wstring path = folder + L"\\layout.txt";
    Start(path);
    ASSERT_TRUE(PumpUntil([&] { return !readings_.empty() && watcher_.CurrentState() == LayoutFileWatcher::State::Waiting; }));
    ASSERT_TRUE(readings_.back().Layout);
    EXPECT_TRUE(*readings_.back().Layout == BuiltInLayout());

    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    WriteWholeFile(path, "q \xCE\xA9\n");
    ASSERT_TRUE(WaitForQ(0x03A9)) << "the folder made, the file in it";
    WriteWholeFile(path, "q x\n");
    ASSERT_TRUE(WaitForQ(U'x')) << "and the folder itself watched";

    // The folder goes (its file first) and comes back.
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return *readings_.back().Layout == BuiltInLayout(); }));
    const std::wstring moved = folder_.Path() + L"moved";
    ASSERT_TRUE(PumpUntil([&] { return MoveFileW(folder.c_str(), moved.c_str()) != FALSE; }));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    WriteWholeFile(path, "q \xE2\x88\x9E\n");
    ASSERT_TRUE(WaitForQ(0x221E)) << "a new folder by its name";
    watcher_.Stop();
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW(moved.c_str());
}

// A share that takes each change request and refuses it as soon as it is
// made (one without change notification): the watches are made again less
// and less often, not in a loop that never rests, and an edit still comes
// through the reads that go with them.
BOOL WINAPI RefusedRequest(HANDLE, void*, DWORD, BOOL, DWORD, DWORD*, OVERLAPPED* overlapped,
                           LPOVERLAPPED_COMPLETION_ROUTINE) {
    ++g_requests;
    overlapped->Internal = static_cast<ULONG_PTR>(0xC00000BBu);  // STATUS_NOT_SUPPORTED
    overlapped->InternalHigh = 0;
    SetEvent(overlapped->hEvent);
    return TRUE;
}

TEST_P(LayoutWatchBothWays, RequestsRefusedAsSoonAsMadeAreMadeAgainLessAndLessOften) {
    WriteWholeFile(path_, "q \xCE\xA9\n");
    g_requests = 0;
    LayoutFileWatcher::ReadChangesCall = RefusedRequest;
    Start(path_);
    ASSERT_TRUE(PumpUntil([&] { return !readings_.empty(); }));
    // A second and a half: the first refusal is answered at once (a folder
    // removed), the next ones after a pause that grows.
    const ULONGLONG until = GetTickCount64() + 1500;
    while (GetTickCount64() < until) {
        testing::PumpMessages();
        Sleep(10);
    }
    EXPECT_LE(g_requests.load(), 8) << "requests made again and again";
    EXPECT_EQ(watcher_.CurrentState(), LayoutFileWatcher::State::WaitingToRead) << "a timer for the next try";

    WriteWholeFile(path_, "q x\n");
    EXPECT_TRUE(PumpUntil([&] { return readings_.back().Layout && readings_.back().Layout->Character('Q', false) == U'x'; },
                          20000))
        << "the edit, read when the watches are made again";
}

// Only the watch of the folder above is refused: an edit read meanwhile
// does not cancel the next try at that watch.
std::atomic<int> g_aboveRequests{0};
BOOL WINAPI AboveRefused(HANDLE folder, void* buffer, DWORD length, BOOL subtree, DWORD filter, DWORD* returned,
                         OVERLAPPED* overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine) {
    if (filter != FILE_NOTIFY_CHANGE_DIR_NAME)
        return ReadDirectoryChangesW(folder, buffer, length, subtree, filter, returned, overlapped, routine);
    ++g_aboveRequests;
    return RefusedRequest(folder, buffer, length, subtree, filter, returned, overlapped, routine);
}

TEST_P(LayoutWatchBothWays, AnEditReadWhileAWatchIsToBeMadeAgainDoesNotPutThatOff) {
    WriteWholeFile(path_, "q \xCE\xA9\n");
    g_aboveRequests = 0;
    LayoutFileWatcher::ReadChangesCall = AboveRefused;
    Start(path_);
    // Refused at once, made again at once, refused again: the next try waits.
    ASSERT_TRUE(PumpUntil([&] {
        return !readings_.empty() && g_aboveRequests >= 2 &&
               watcher_.CurrentState() == LayoutFileWatcher::State::WaitingToRead;
    }));
    const int before = g_aboveRequests;
    WriteWholeFile(path_, "q x\n");
    ASSERT_TRUE(PumpUntil([&] { return readings_.back().Layout && readings_.back().Layout->Character('Q', false) == U'x'; }));
    EXPECT_TRUE(PumpUntil([&] { return g_aboveRequests > before; }, 5000)) << "the watch above never made again";
}

// The folder is there but takes no request, while the one above does: the
// watch above alone would never tell of an edit, so the folder is tried
// again on a timer, and the edit read then.
BOOL WINAPI FolderRefused(HANDLE folder, void* buffer, DWORD length, BOOL subtree, DWORD filter, DWORD* returned,
                          OVERLAPPED* overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine) {
    if (filter == FILE_NOTIFY_CHANGE_DIR_NAME)
        return ReadDirectoryChangesW(folder, buffer, length, subtree, filter, returned, overlapped, routine);
    ++g_requests;
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

TEST_P(LayoutWatchBothWays, AFolderThatTakesNoRequestIsTriedAgainThoughTheOneAboveIsWatched) {
    WriteWholeFile(path_, "q \xCE\xA9\n");
    g_requests = 0;
    LayoutFileWatcher::ReadChangesCall = FolderRefused;
    Start(path_);
    ASSERT_TRUE(PumpUntil([&] { return !readings_.empty() && g_requests > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return watcher_.CurrentState() == LayoutFileWatcher::State::WaitingToRead; }, 2000))
        << "no timer to try the folder again";
    WriteWholeFile(path_, "q x\n");
    EXPECT_TRUE(PumpUntil([&] { return readings_.back().Layout && readings_.back().Layout->Character('Q', false) == U'x'; }))
        << "the edit never read";
}

// Paths in the \\?\ form at a drive's root: the folder watched, or the one
// above a folder not there yet, is the root "\\?\C:\", not the volume
// "\\?\C:", on which no change can be waited for.
TEST_P(LayoutWatchBothWays, PathsInTheLongFormAtTheRootOfADriveAreWatchedWithoutATimer) {
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
    const std::wstring root = std::wstring(L"\\\\?\\") + windows[0] + L":\\";
    const std::wstring stem = L"marksmith-watch-" + std::to_wstring(GetCurrentProcessId());
    struct Case {
        const char* Name;
        std::wstring Folder;  // made after the start when not the root
        std::wstring Path;
    };
    const Case cases[] = {
        {"a folder at the root", root + stem, root + stem + L"\\layout.txt"},
        {"the file at the root", root, root + stem + L".txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        readings_.clear();
        ASSERT_EQ(GetFileAttributesW(c.Path.c_str()), INVALID_FILE_ATTRIBUTES);
        Start(c.Path);
        EXPECT_TRUE(PumpUntil([&] { return !readings_.empty() && watcher_.CurrentState() == LayoutFileWatcher::State::Waiting; }))
            << "the root not watched";
        if (c.Folder != root) {
            ASSERT_TRUE(CreateDirectoryW(c.Folder.c_str(), nullptr));
        }
        WriteWholeFile(c.Path, "q \xCE\xA9\n");
        EXPECT_TRUE(WaitForQ(0x03A9)) << "the file made";
        watcher_.Stop();
        DeleteFileW(c.Path.c_str());
        if (c.Folder != root) RemoveDirectoryW(c.Folder.c_str());
    }
}

// The folders OnFixedDrive asks about; one of them a symbolic link.
std::wstring g_linked;
std::vector<std::wstring> g_asked;
DWORD WINAPI AttributesWithALink(LPCWSTR path) {
    g_asked.push_back(path);
    if (g_linked == path) return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return GetFileAttributesW(path);
}

TEST_F(LayoutWatchTest, OnlyAFixedDriveOfThisMachineIsWorkedOnInPlace) {
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
    EXPECT_TRUE(LayoutFileWatcher::OnFixedDrive(windows));
    EXPECT_TRUE(LayoutFileWatcher::OnFixedDrive(folder_.Path()));
    for (const wchar_t* folder : {L"\\\\server\\share\\marksmith", L"\\\\?\\C:\\marksmith", L"", L"marksmith"})
        EXPECT_FALSE(LayoutFileWatcher::OnFixedDrive(folder)) << folder;
    // A drive letter with no drive behind it.
    wchar_t missing[] = L"A:\\marksmith";
    for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
        const wchar_t root[] = {letter, L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) {
            missing[0] = letter;
            break;
        }
    }
    EXPECT_FALSE(LayoutFileWatcher::OnFixedDrive(missing));

    // A folder on the way that leads elsewhere (a link to a share, a mount
    // point of a removable drive, a cloud folder) is never followed: the
    // work is done on a short-lived thread.
    g_linked = std::wstring(windows) + L"\\linked";
    g_asked.clear();
    LayoutFileWatcher::FolderAttributesCall = AttributesWithALink;
    const std::wstring plain = std::wstring(windows) + L"\\plain\\marksmith";
    EXPECT_TRUE(LayoutFileWatcher::OnFixedDrive(plain)) << "a folder not there yet leads nowhere";
    EXPECT_TRUE(LayoutFileWatcher::OnFixedDrive(std::wstring(windows) + L"\\"));
    for (const std::wstring& folder : {g_linked, g_linked + L"\\marksmith", g_linked + L"\\marksmith\\"}) {
        g_asked.clear();
        EXPECT_FALSE(LayoutFileWatcher::OnFixedDrive(folder)) << tk::Narrow(folder);
        EXPECT_EQ(g_asked.empty() ? std::wstring() : g_asked.back(), g_linked) << "asked beyond the link";
    }
}

// A stop ends the watch at once; a short-lived thread held in a call that
// does not return (a share out of reach) does not hold up the stop, and ends
// on its own later.
HANDLE g_release = nullptr;
// It then finds no file: a reading that would be posted (the built-in
// layout), had the stop not been asked for.
HANDLE WINAPI BlockedOpen(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    WaitForSingleObject(g_release, INFINITE);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

TEST_F(LayoutWatchTest, AStopEndsTheWatchCleanlyAndNeverWaitsWithoutBound) {
    WorkInPlace(false);
    WriteWholeFile(path_, "q \xCE\xA9\n");
    Start(path_);
    ASSERT_TRUE(WaitForQ(0x03A9));
    EXPECT_EQ(LayoutFileWatcher::ThreadsAlive(), 0) << "no thread while it waits";
    ASSERT_TRUE(watcher_.Stop());
    EXPECT_EQ(watcher_.CurrentState(), LayoutFileWatcher::State::Stopped);
    EXPECT_FALSE(watcher_.Running());

    // Started again and again, and stopped while at work or at rest.
    for (int round = 0; round < 4; ++round) {
        readings_.clear();
        Start(path_);
        if (round % 2) {
            ASSERT_TRUE(WaitForQ(0x03A9));
        }
        ASSERT_TRUE(watcher_.Stop());
        EXPECT_EQ(watcher_.CurrentState(), LayoutFileWatcher::State::Stopped);
        EXPECT_EQ(LayoutFileWatcher::ThreadsAlive(), 0);
    }
    // A change after the stop is no one's.
    readings_.clear();
    WriteWholeFile(path_, "q x\n");
    Sleep(300);
    testing::PumpMessages();
    EXPECT_TRUE(readings_.empty());

    tk::UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_release = release.Get();
    OpenLayoutFileCall = BlockedOpen;
    LayoutFileWatcher::StopBound = 200;
    Start(path_);
    EXPECT_EQ(watcher_.CurrentState(), LayoutFileWatcher::State::Working);
    EXPECT_FALSE(watcher_.Stop()) << "the thread, held, is not waited for";
    EXPECT_FALSE(watcher_.Running());
    EXPECT_EQ(LayoutFileWatcher::ThreadsAlive(), 1);
    SetEvent(release.Get());
    EXPECT_TRUE(PumpUntil([&] { return LayoutFileWatcher::ThreadsAlive() == 0; })) << "it ends on its own";
    EXPECT_TRUE(readings_.empty()) << "and nothing is posted after the stop";
}

// The loop's wait is full but for the place the watcher's timer takes:
// the short-lived thread cannot be watched. Nothing is lost by that try; the
// reading comes once there is room.
class FullWait {
public:
    explicit FullWait(int free) {
        for (;;) {
            tk::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!event || !tk::Application::Instance().WatchHandle(event.Get(), [] {})) break;
            events_.push_back(std::move(event));
        }
        for (; free > 0 && !events_.empty(); --free) {
            tk::Application::Instance().UnwatchHandle(events_.back().Get());
            events_.pop_back();
        }
    }
    ~FullWait() {
        for (const tk::UniqueHandle& event : events_) tk::Application::Instance().UnwatchHandle(event.Get());
    }
    bool Full() const { return !events_.empty(); }

private:
    std::vector<tk::UniqueHandle> events_;
};

TEST_F(LayoutWatchTest, AThreadThatCannotBeWatchedTakesNoReadingAway) {
    WorkInPlace(false);
    WriteWholeFile(path_, "q \xCE\xA9\n");
    {
        FullWait full(1);
        ASSERT_TRUE(full.Full());
        Start(path_);
        ASSERT_TRUE(PumpUntil([&] {
            return watcher_.CurrentState() == LayoutFileWatcher::State::WaitingToRead &&
                   LayoutFileWatcher::ThreadsAlive() == 0;
        })) << "tried again later";
        EXPECT_TRUE(readings_.empty());
    }
    EXPECT_TRUE(WaitForQ(0x03A9)) << "the file's layout, read by the try that could not be watched, never came";
}

// The main program with a layout file: read at start on the thread, its
// mistake told after the start-up balloons, nothing on a timer while
// nothing happens, the thread ended by the end of a session too.
class LayoutProgramTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        previousShell_ = tk::ReplaceNotifyIconFunction(RecordBalloons);
        g_shell = previousShell_;
        g_balloons.clear();
        SetLayoutInForce(BuiltInLayout());
    }
    void TearDown() override {
        ProgramTest::TearDown();
        tk::ReplaceNotifyIconFunction(previousShell_);
        RegisterHotKeyCall = RegisterHotKey;
        SetLayoutInForce(BuiltInLayout());
    }
    void WriteLayout(const std::string& content) {
        CreateDirectoryW((appData_.Path() + L"marksmith").c_str(), nullptr);
        WriteWholeFile(appData_.Path() + L"marksmith\\layout.txt", content);
    }
    // The file's reading taken, and the thread at rest.
    static bool LayoutTaken(char32_t q) {
        return LayoutInForce().Character('Q', false) == q &&
               frmMain->LayoutWatcher().CurrentState() == LayoutFileWatcher::State::Waiting;
    }

    // Every balloon text the shell was asked to show, in order.
    inline static std::vector<std::wstring> g_balloons;
    inline static tk::NotifyIconFunction g_shell = nullptr;
    static BOOL RecordBalloons(DWORD action, NOTIFYICONDATAW* data) {
        if ((data->uFlags & NIF_INFO) && data->szInfo[0]) g_balloons.push_back(data->szInfo);
        return g_shell(action, data);
    }
    tk::NotifyIconFunction previousShell_ = nullptr;
};

BOOL WINAPI HotKeyTaken(HWND, int, UINT, UINT) {
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
}

TEST_F(LayoutProgramTest, AMistakeFoundAtStartIsToldAfterTheStartUpBalloonsNotInTheirPlace) {
    const std::wstring mistake =
        L"layout.txt, line 2: U+D800 to U+DFFF are halves of a pair, not characters. 1 line skipped; the others "
        L"apply.";
    struct Case {
        const char* Name;
        const char* Settings;
        bool HotKeyTaken;
        std::wstring StartBalloon;
    };
    const Case cases[] = {
        {"first start", "", false, texts::kFirstStart},
        {"hot key taken", "[Options]\r\nStarts=1\r\n", true,
         L"Win+Z is already used by Windows or another program. Choose another letter in Options."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSettings(c.Settings);
        WriteLayout("q \xCE\xA9\r\nx U+D800\r\n");
        RegisterHotKeyCall = c.HotKeyTaken ? HotKeyTaken : RegisterHotKey;
        g_balloons.clear();
        Start();
        ASSERT_TRUE(PumpUntil([] { return LayoutTaken(0x03A9); })) << "the file's layout in force";
        EXPECT_EQ(g_balloons, std::vector<std::wstring>{c.StartBalloon}) << "held while the start-up balloon stands";
        EXPECT_EQ(frmMain->TrayIcon.BalloonHint, c.StartBalloon);

        // The balloon's time is over: the timer was set, and once it has
        // run, the mistake is told.
        EXPECT_TRUE(KillTimer(frmMain->Handle(), TfrmMain::kStartBalloonTimer));
        SendMessageW(frmMain->Handle(), WM_TIMER, TfrmMain::kStartBalloonTimer, 0);
        EXPECT_EQ(g_balloons, (std::vector<std::wstring>{c.StartBalloon, mistake}));
        EXPECT_EQ(frmMain->TrayIcon.BalloonHint, mistake);
        EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Warning);
        Stop();
        SetLayoutInForce(BuiltInLayout());
    }

    // With no start-up balloon, told as soon as it is read; and the real timer
    // lets a held one through by itself.
    WriteSettings("[Options]\r\nStarts=1\r\n");
    RegisterHotKeyCall = RegisterHotKey;
    g_balloons.clear();
    Start();
    ASSERT_TRUE(PumpUntil([] { return LayoutTaken(0x03A9); }));
    EXPECT_TRUE(PumpUntil([&] { return g_balloons == std::vector<std::wstring>{mistake}; }));
    Stop();

    const UINT time = std::exchange(TfrmMain::StartBalloonTime, 300);
    WriteSettings("");
    g_balloons.clear();
    Start();
    EXPECT_TRUE(PumpUntil([&] {
        return g_balloons == std::vector<std::wstring>{texts::kFirstStart, mistake};
    }));
    TfrmMain::StartBalloonTime = time;
}

TEST_F(LayoutProgramTest, NoTimerRunsWhileNothingHappensAndAnEditStillTakesEffect) {
    WriteSettings("[Options]\r\nStarts=1\r\n");
    WriteLayout("q \xCE\xA9\r\n");
    Start();
    ASSERT_TRUE(PumpUntil([] { return LayoutTaken(0x03A9); }));
    auto noTimer = [] {
        // KillTimer says whether a timer of that id was set on the window.
        for (UINT_PTR id = 1; id <= 32; ++id) EXPECT_FALSE(KillTimer(frmMain->Handle(), id)) << "timer " << id;
        EXPECT_EQ(frmMain->LayoutWatcher().CurrentState(), LayoutFileWatcher::State::Waiting);
    };
    noTimer();

    WriteLayout("q \xE2\x88\x9E\r\n");
    ASSERT_TRUE(PumpUntil([] { return LayoutTaken(0x221E); })) << "an edit taken up";
    noTimer();
    EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty());

    // The end of a session ends the thread with the rest of the program.
    ASSERT_TRUE(frmMain->LayoutWatcher().Running());
    SendMessageW(frmMain->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(frmMain->LayoutWatcher().Running());
    EXPECT_EQ(frmMain->LayoutWatcher().CurrentState(), LayoutFileWatcher::State::Stopped);
    EXPECT_TRUE(testing::PeekQuit());
}

std::vector<tk::ShellCall> g_shellCalls;

TEST_F(LayoutFileTest, EditLayoutCreatesAMissingFileWithItsHeaderOnlyAndOpensIt) {
    const tk::ShellFunction previous =
        tk::ReplaceShellFunction([](const tk::ShellCall& call) { g_shellCalls.push_back(call); });
    g_shellCalls.clear();
    // The settings folder may not exist yet at a first start.
    TempFolder parent;
    SettingsFolder = parent.Path() + L"marksmith\\";
    const std::wstring path = SettingsFolder + L"layout.txt";
    EditLayoutFile(nullptr);
    const std::string created = ReadWholeFile(path);
    EXPECT_EQ(created.rfind("\xEF\xBB\xBF# Marksmith layout", 0), 0u);
    EXPECT_NE(created.find("U+1F600"), std::string::npos) << "with an example";
    const auto reading = LayoutFileReader(Language::English).Read(path);
    ASSERT_TRUE(reading.Layout);
    EXPECT_TRUE(*reading.Layout == BuiltInLayout()) << "the header leaves the built-in layout in force";
    EXPECT_TRUE(reading.Balloon.empty());

    WriteWholeFile(path, "q x\r\n");
    EditLayoutFile(nullptr);
    EXPECT_EQ(ReadWholeFile(path), "q x\r\n") << "the user's file is never written";

    ASSERT_EQ(g_shellCalls.size(), 2u);
    for (const tk::ShellCall& call : g_shellCalls) {
        EXPECT_EQ(call.Verb, L"open");
        EXPECT_EQ(call.File, path);
    }
    tk::ReplaceShellFunction(previous);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(SettingsFolder.c_str());
}

// A folder where the file cannot be created (here one whose parent is gone,
// as root writes anywhere else): the box says why, in the interface's
// language, and no editor opens on nothing.
TEST_F(LayoutFileTest, EditLayoutSaysWhyItCannotCreateTheFile) {
    const tk::ShellFunction previous =
        tk::ReplaceShellFunction([](const tk::ShellCall& call) { g_shellCalls.push_back(call); });
    g_shellCalls.clear();
    SettingsFolder = folder_.Path() + L"gone\\\u0418\u0432\u0430\u043d\\";
    for (Language language : {Language::English, Language::Russian}) {
        SCOPED_TRACE(static_cast<int>(language));
        InterfaceLanguage = language;
        std::atomic<DWORD> threadId{0};
        std::thread edit([&] {
            threadId = GetCurrentThreadId();
            EditLayoutFile(nullptr);
        });
        while (threadId == 0) Sleep(1);
        const HWND box = testing::WaitForDialogOf(threadId, 10000);
        EXPECT_NE(box, nullptr) << "no box";
        if (box) {
            EXPECT_EQ(testing::WindowText(box), L"Marksmith");
            const std::wstring text = testing::MessageBoxText(box);
            const std::wstring start = texts::LayoutFileNotCreatedText(language, SettingsFolder + L"layout.txt", L"");
            EXPECT_EQ(text.rfind(start.substr(0, start.size() - 1), 0), 0u) << tk::Narrow(text);
            EXPECT_GT(text.size(), start.size()) << "no reason given";
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        } else {
            PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        }
        edit.join();
    }
    InterfaceLanguage = Language::English;
    EXPECT_TRUE(g_shellCalls.empty()) << "an editor opened on a file that is not there";
    tk::ReplaceShellFunction(previous);
}

}  // namespace
}  // namespace marksmith
