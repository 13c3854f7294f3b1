// A fresh folder under the Windows temporary folder, removed with its files.
#pragma once

#include <windows.h>

#include <string>

namespace marksmith::testing {

class TempFolder {
public:
    // stem: the start of the folder's name (any characters, not only ANSI ones).
    explicit TempFolder(const std::wstring& stem = L"marksmith-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, ending in a backslash.
    const std::wstring& Path() const { return path_; }
    // The path without its final backslash, as an environment variable holds it.
    std::wstring Bare() const { return path_.substr(0, path_.size() - 1); }

private:
    std::wstring path_;
};

std::string ReadWholeFile(const std::wstring& path);
void WriteWholeFile(const std::wstring& path, const std::string& content);
bool IsDirectory(const std::wstring& path);

// Sets an environment variable for the scope, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const wchar_t* value);
    ScopedEnv(const wchar_t* name, const std::wstring& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();

private:
    std::wstring name_;
    std::wstring old_;
    bool hadOld_;
};

}  // namespace marksmith::testing
