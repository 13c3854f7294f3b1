#include "LayoutFile.h"

#include "Settings.h"
#include "core/Layout.h"
#include "core/Texts.h"
#include "toolkit/Handle.h"
#include "toolkit/Shell.h"

#include <string>

namespace marksmith {

namespace {

LayoutTable g_layout = BuiltInLayout();

// Windows' own words for an error, in the user's language.
std::wstring SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result;
    if (length) {
        result.assign(text, length);
    } else {
        // No text for it: its number, without the printf machinery.
        do result.insert(result.begin(), static_cast<wchar_t>(L'0' + error % 10));
        while ((error /= 10) != 0);
        result = L"error " + result;
    }
    LocalFree(text);
    return result;
}

}  // namespace

const LayoutTable& LayoutInForce() { return g_layout; }

void SetLayoutInForce(const LayoutTable& layout) { g_layout = layout; }

std::wstring LayoutFilePath() { return SettingsFolder + texts::kLayoutFileName; }

LayoutFileWatcher::Outcome LayoutFileWatcher::Tell(std::wstring text, bool changed) {
    Outcome outcome{changed, {}};
    if (text.empty()) {
        told_.clear();
    } else if (text != told_) {
        told_ = text;
        outcome.Balloon = std::move(text);
    }
    return outcome;
}

LayoutFileWatcher::Outcome LayoutFileWatcher::Look(const std::wstring& path) {
    // marksmith.ini beside it is written often: only this file's own size
    // and time say whether it is worth reading.
    Stamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        stamp.Exists = true;
        stamp.Size = (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        stamp.LastWrite = data.ftLastWriteTime;
    }
    if (looked_ && stamp == seen_) return {};

    if (!stamp.Exists) {
        looked_ = true;
        seen_ = stamp;
        failedOpens_ = 0;
        const bool changed = !(g_layout == BuiltInLayout());
        g_layout = BuiltInLayout();
        return Tell(L"", changed);
    }

    // One more byte than the cap, so that a file grown past it since its size
    // was read still shows as too large. Static: 64 KB is no stack's size.
    static char bytes[kLayoutFileCap + 1];
    DWORD length = sizeof bytes;
    if (stamp.Size <= kLayoutFileCap) {
        tk::UniqueHandle file = tk::OwnFile(CreateFileW(path.c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        length = 0;
        bool read = static_cast<bool>(file);
        for (DWORD got = 1; read && got > 0 && length < sizeof bytes; length += got)
            read = ReadFile(file.Get(), bytes + length, sizeof bytes - length, &got, nullptr) != FALSE;
        if (!read) {
            // An editor saving it may hold it for a moment: looked at again
            // next time, and told only when it stays closed to us.
            if (++failedOpens_ < 2) return {};
            return Tell(texts::LayoutFileUnreadable(InterfaceLanguage), false);
        }
    }
    looked_ = true;
    seen_ = stamp;
    failedOpens_ = 0;

    const LayoutFileResult result = ReadLayoutFile({bytes, length});
    switch (result.Status) {
        case LayoutFileStatus::TooLarge: return Tell(texts::LayoutFileTooLarge(InterfaceLanguage), false);
        case LayoutFileStatus::NotUtf8: return Tell(texts::LayoutFileNotUtf8(InterfaceLanguage, result.FirstBadLine), false);
        case LayoutFileStatus::Read: break;
    }
    const bool changed = !(g_layout == result.Layout);
    g_layout = result.Layout;
    if (result.SkippedLines == 0) return Tell(L"", changed);
    return Tell(texts::LayoutMistakes(InterfaceLanguage, result.FirstBadLine, result.FirstProblem, result.SkippedLines), changed);
}

void EditLayoutFile(HWND owner) {
    const std::wstring path = LayoutFilePath();
    CreateDirectoryW(SettingsFolder.c_str(), nullptr);
    // CREATE_NEW: a file that exists, the user's, is never written.
    tk::UniqueHandle file =
        tk::OwnFile(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD error = file ? ERROR_SUCCESS : GetLastError();
    if (!file && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // A folder that cannot be written (a read-only medium, a copy under
        // Program Files): an editor would open nothing, so say why instead.
        MessageBoxW(owner, texts::LayoutFileNotCreatedText(InterfaceLanguage, path, SystemErrorText(error)).c_str(),
                    texts::kProductName, MB_OK | MB_ICONWARNING);
        return;
    }
    if (file) {
        // With a byte-order mark, so that every Notepad keeps it UTF-8.
        const std::string text = "\xEF\xBB\xBF" + texts::LayoutFileHeader(InterfaceLanguage);
        DWORD written = 0;
        WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    file.Reset();
    // Whatever edits text files for the user: Windows always has one for .txt.
    tk::ShellOpen({owner, L"open", path, L"", SettingsFolder, SW_SHOWNORMAL});
}

}  // namespace marksmith
