#include "LayoutFile.h"

#include "Settings.h"
#include "core/Layout.h"
#include "core/Texts.h"
#include "toolkit/Handle.h"
#include "toolkit/Shell.h"

#include <string>
#include <string_view>

namespace marksmith {

namespace {

LayoutTable g_layout = BuiltInLayout();
LayoutKeys g_named;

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

const LayoutKeys& NamedKeysInForce() { return g_named; }

void SetNamedKeysInForce(const LayoutKeys& named) { g_named = named; }

std::wstring LayoutFilePath() { return SettingsFolder + texts::kLayoutFileName; }

OpenFileFunction OpenLayoutFileCall = CreateFileW;

LayoutReading LayoutFileReader::Tell(std::wstring text, std::optional<LayoutTable> layout, LayoutKeys named) {
    LayoutReading reading{std::move(layout), named, {}, false};
    if (text.empty()) {
        told_.clear();
    } else if (text != told_) {
        told_ = text;
        reading.Balloon = std::move(text);
    }
    return reading;
}

LayoutReading LayoutFileReader::Read(const std::wstring& path) {
    // One more byte than the cap, so that a file grown past it shows as too large.
    std::string buffer(kLayoutFileCap + 1, '\0');
    DWORD length = 0;
    tk::UniqueHandle file = tk::OwnFile(OpenLayoutFileCall(path.c_str(), GENERIC_READ,
                                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD error = file ? ERROR_SUCCESS : GetLastError();
    for (DWORD got = 1; file && got > 0 && length < buffer.size(); length += got) {
        if (!ReadFile(file.Get(), buffer.data() + length, static_cast<DWORD>(buffer.size() - length), &got,
                      nullptr)) {
            error = GetLastError();
            break;
        }
    }
    file.Reset();
    // A folder of that name is no layout file either (it cannot be opened as one).
    const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                      (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
                       (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY));
    if (gone) {
        failures_ = 0;
        if (read_ && gone_) return {};
        read_ = gone_ = true;
        bytes_.clear();
        return Tell(L"", BuiltInLayout());
    }
    if (error != ERROR_SUCCESS) {
        // Held by an editor while it saves, denied to us, on a share out of
        // reach: the layout in force stays, and the user hears of it once it
        // has lasted.
        LayoutReading reading;
        reading.ReadAgain = true;
        if (++failures_ == kFailuresBeforeTelling) reading.Balloon = texts::LayoutFileUnreadable(language_);
        return reading;
    }
    failures_ = 0;
    const std::string_view bytes(buffer.data(), length);
    if (read_ && !gone_ && bytes == bytes_) return {};
    read_ = true;
    gone_ = false;
    bytes_.assign(bytes);

    const LayoutFileResult result = ReadLayoutFile(bytes);
    switch (result.Status) {
        case LayoutFileStatus::TooLarge: return Tell(texts::LayoutFileTooLarge(language_), std::nullopt);
        case LayoutFileStatus::NotUtf8: return Tell(texts::LayoutFileNotUtf8(language_, result.FirstBadLine), std::nullopt);
        case LayoutFileStatus::Read: break;
    }
    if (result.SkippedLines == 0) return Tell(L"", result.Layout, result.Named);
    return Tell(texts::LayoutMistakes(language_, result.FirstBadLine, result.FirstProblem, result.SkippedLines),
                result.Layout, result.Named);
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
