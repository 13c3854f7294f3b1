/*
 * Gives tests a scratch folder and environment values that destructors undo, with helpers to read,
 * write and probe files. Folder names join the process id to a counter, so that folders of one
 * process, or of two running at once, stay apart. Failures are not reported: a file that cannot be
 * opened reads as an empty string.
 */
#include "TempFolder.h"

#include "toolkit/Handle.h"

#include <shellapi.h>

namespace marksmith::testing {

TempFolder::TempFolder(const std::wstring& stem) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int counter = 0;
    path_ = std::wstring(temp) + stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    // The shell takes a list of paths that ends with an empty one, hence the extra nulls.
    std::wstring from = Bare() + std::wstring(2, L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

std::string ReadWholeFile(const std::wstring& path) {
    // Shared for deletion too: a program that replaces the file by renaming
    // a new one over it must not fail because a test is reading it.
    tk::UniqueHandle file = tk::OwnFile(CreateFileW(path.c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
    return content;
}

void WriteWholeFile(const std::wstring& path, const std::string& content) {
    tk::UniqueHandle file = tk::OwnFile(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file) WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

bool IsDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a missing path must be
    // ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ScopedEnv::ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) {
    std::wstring buffer(32768, L'\0');
    DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length of 0 means unset or empty; either way the destructor passes null, which removes the
    // variable.
    hadOld_ = length > 0 && length < buffer.size();
    if (hadOld_) old_ = buffer.substr(0, length);
    SetEnvironmentVariableW(name, value);
}

ScopedEnv::~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), hadOld_ ? old_.c_str() : nullptr); }

}  // namespace marksmith::testing
