/*
 * Finds the settings folder and reads and writes the settings file through Windows' profile
 * functions. The marker beside the program decides both where the file lies and whether
 * WriteProfileValue starts it as UTF-16. ProfileIniStore turns that text into UTF-8 and back, and
 * its writes pass through the replaceable g_profileWriter.
 */
#include "SettingsFile.h"

#include "toolkit/Handle.h"
#include "toolkit/Strings.h"

#include <windows.h>

namespace marksmith {

std::wstring ReadEnvVar(const wchar_t* name) {
    wchar_t value[kEnvValueCapacity];
    const unsigned length = ReadEnvVarInto(name, value);
    return std::wstring(value, length);
}

namespace {

// A directory of the same name does not count.
bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ProfileWriter g_profileWriter = WriteProfileValue;

}  // namespace

bool HoldsPortableMarker(const std::wstring& folder) { return IsFile(folder + kPortableMarker); }

std::wstring SettingsFolderFor(const std::wstring& programFolder) {
    if (HoldsPortableMarker(programFolder)) return programFolder;
    return ReadEnvVar(L"APPDATA") + L"\\marksmith\\";
}

std::wstring BuildSettingsFolder() {
    const std::wstring programFolder = tk::ModuleFolder();
    const std::wstring folder = SettingsFolderFor(programFolder);
    if (folder == programFolder) return folder;
    // Without the closing backslash, the path names the folder itself for the check and the
    // creation below.
    const std::wstring ours = folder.substr(0, folder.size() - 1);
    DWORD attributes = GetFileAttributesW(ours.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        CreateDirectoryW(ours.c_str(), nullptr);
    return folder;
}

// Only a missing file in an existing folder is created here; a missing folder gives a different
// error and goes straight to the profile function. The folder keeps its backslash, as
// HoldsPortableMarker appends the name directly: "D:\m\marksmith.ini" gives "D:\m\".
bool WriteProfileValue(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* path) {
    const std::wstring file = path;
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND &&
        HoldsPortableMarker(file.substr(0, file.find_last_of(L'\\') + 1))) {
        // A portable copy moves between computers of other code pages: its
        // [Exclude] names and paths must survive. CREATE_NEW: never over a
        // file another program has just made.
        tk::UniqueHandle created = tk::OwnFile(
            CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (created) {
            static const unsigned char kByteOrderMark[] = {0xFF, 0xFE};
            DWORD written = 0;
            WriteFile(created.Get(), kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
        }
    }
    // The new file was opened with no sharing, so its handle has to be closed, as it is at the end
    // of the block above, before this call can open the file.
    return WritePrivateProfileStringW(section, key, value, path) != FALSE;
}

ProfileWriter ReplaceProfileWriter(ProfileWriter writer) {
    const ProfileWriter previous = g_profileWriter;
    g_profileWriter = writer ? writer : WriteProfileValue;
    return previous;
}

std::string ProfileIniStore::Read(const char* section, const char* key) {
    std::wstring value(kIniValueCapacity, L'\0');
    const DWORD length = GetPrivateProfileStringW(tk::Widen(section).c_str(), tk::Widen(key).c_str(), L"",
                                                  value.data(), kIniValueCapacity, path_.c_str());
    // A cut number could read as another one.
    if (!ProfileValueFits(length)) return {};
    value.resize(length);
    // UTF-8: whatever is not ASCII can never read as a digit.
    return tk::Narrow(value);
}

// Starts at 1024 characters and grows fourfold until the section fits: a cut one reports 1022, and
// 1022 + 2 is not below 1024, so 4096 comes next. One that does not fit into 1048576 characters
// reads as empty. The length is passed on explicitly because NULs separate the entries.
std::string ProfileIniStore::Section(const char* section) {
    const std::wstring name = tk::Widen(section);
    std::wstring entries(1024, L'\0');
    for (;;) {
        DWORD length = GetPrivateProfileSectionW(name.c_str(), entries.data(), static_cast<DWORD>(entries.size()),
                                                 path_.c_str());
        // A section that does not fit is reported as the buffer's size less two.
        if (length + 2 < entries.size()) return tk::Narrow(std::wstring_view(entries.data(), length));
        if (entries.size() >= (1u << 20)) return {};
        entries.resize(entries.size() * 4);
    }
}

bool ProfileIniStore::Write(const char* section, const char* key, const std::string& value) {
    // UTF-8, as Read and Section give their text.
    return g_profileWriter(tk::Widen(section, CP_UTF8).c_str(), tk::Widen(key, CP_UTF8).c_str(),
                           tk::Widen(value, CP_UTF8).c_str(), path_.c_str());
}

Language ReadInterfaceLanguage(const std::wstring& settingsFolder) {
    ProfileIniStore store(SettingsFilePath(settingsFolder));
    return ReadLanguage(store, GetUserDefaultUILanguage());
}

}  // namespace marksmith
