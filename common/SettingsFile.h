// The settings file as both programs reach it: the folder rule and the
// private-profile reader and writer (one key per call, so neither program
// overwrites the other's keys). Paths are UTF-16 throughout; the file of an
// installed copy stays in the ANSI code page, as the profile functions
// write it, and a portable copy's is UTF-16, so that it reads the same on
// every code page.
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

// A file of this name beside the programs makes their folder the settings
// folder: a portable copy keeps everything beside itself. The programs never
// write it.
inline constexpr wchar_t kPortableMarker[] = L"portable.txt";

// Whether the folder (ending in a backslash) holds the marker as a file.
bool HoldsPortableMarker(const std::wstring& folder);

// The settings folder of programs in programFolder (ending in a backslash):
// that folder itself when it holds the marker, else "%APPDATA%\marksmith\".
// Creates nothing.
std::wstring SettingsFolderFor(const std::wstring& programFolder);

// The settings folder of this program, decided by its own folder; an
// installed copy's "%APPDATA%\marksmith" is created (one level) if missing,
// a portable copy's profile is left untouched.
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

// Writes one key into the settings file at path: WritePrivateProfileStringW,
// creating the file first as UTF-16 with a byte-order mark when it is new
// and its folder holds the marker (the profile functions keep such a file
// UTF-16). False when the key could not be written. Tests put a writer that
// fails in its place, as a folder that cannot be written does (a read-only
// file is still written for root, under whom the tests run).
using ProfileWriter = bool (*)(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                               const wchar_t* path);
bool WriteProfileValue(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* path);
// Puts writer in the place of the one in use, which it returns.
ProfileWriter ReplaceProfileWriter(ProfileWriter writer);

class ProfileIniStore final : public IniStore {
public:
    explicit ProfileIniStore(std::wstring path) : path_(std::move(path)) {}
    std::string Read(const char* section, const char* key) override;
    // section, key and value in UTF-8.
    bool Write(const char* section, const char* key, const std::string& value) override;
    // A whole section as UTF-8 "key=value" entries, each ended by a NUL.
    std::string Section(const char* section);

private:
    std::wstring path_;
};

}  // namespace marksmith
