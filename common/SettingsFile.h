// The settings file as both programs reach it: the folder rule and the
// private-profile reader and writer (one key per call, so neither program
// overwrites the other's keys). Paths are UTF-16 throughout; the file itself
// stays in the ANSI code page, as the profile functions write it.
#pragma once

#include "core/Settings.h"

#include <string>

namespace marksmith {

// An environment variable's value; empty when it is missing or does not fit
// into 259 characters.
std::wstring ReadEnvVar(const wchar_t* name);

// The same without allocating, for the hook library: the value's length, 0
// when it is missing or does not fit.
inline constexpr unsigned kEnvValueCapacity = 261;
unsigned ReadEnvVarInto(const wchar_t* name, wchar_t (&value)[kEnvValueCapacity]);

// "%APPDATA%\marksmith\marksmith.ini" without allocating (and without
// creating the folder).
inline constexpr unsigned kSettingsPathCapacity = kEnvValueCapacity + 32;
void SettingsFilePathInto(wchar_t (&path)[kSettingsPathCapacity]);

// "%APPDATA%\marksmith\", creating the marksmith folder (one level) if missing.
std::wstring BuildSettingsFolder();

inline std::wstring SettingsFilePath(const std::wstring& settingsFolder) {
    return settingsFolder + L"marksmith.ini";
}

// Both programs read a value into this many characters, the hook library
// too (it cannot grow a buffer), so that they agree on every file: a value
// that fills them may have been cut and is unreadable, which gives the default.
inline constexpr unsigned kIniValueCapacity = 4096;
constexpr bool ProfileValueFits(unsigned long length) { return length + 1 < kIniValueCapacity; }

// The section [Exclude] is read into this many characters; a longer one
// keeps the entries that fit, in their order.
inline constexpr unsigned kExcludeSectionCapacity = 16384;

// The interface's language: [Options] Language of the settings file in this
// folder, else the user's Windows display language (GetUserDefaultUILanguage).
Language ReadInterfaceLanguage(const std::wstring& settingsFolder);

class ProfileIniStore final : public IniStore {
public:
    explicit ProfileIniStore(std::wstring path) : path_(std::move(path)) {}
    std::string Read(const char* section, const char* key) override;
    bool Write(const char* section, const char* key, const std::string& value) override;
    // A whole section as UTF-8 "key=value" entries, each ended by a NUL.
    std::string Section(const char* section);

private:
    std::wstring path_;
};

}  // namespace marksmith
