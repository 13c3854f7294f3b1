#include "SettingsFile.h"

#include "toolkit/Strings.h"

#include <windows.h>

namespace marksmith {

std::wstring ReadEnvVar(const wchar_t* name) {
    wchar_t value[kEnvValueCapacity];
    const unsigned length = ReadEnvVarInto(name, value);
    return std::wstring(value, length);
}

std::wstring BuildSettingsFolder() {
    const std::wstring ours = ReadEnvVar(L"APPDATA") + L"\\marksmith";
    DWORD attributes = GetFileAttributesW(ours.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        CreateDirectoryW(ours.c_str(), nullptr);
    return ours + L"\\";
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
    return WritePrivateProfileStringW(tk::Widen(section).c_str(), tk::Widen(key).c_str(),
                                      tk::Widen(value).c_str(), path_.c_str()) != FALSE;
}

Language ReadInterfaceLanguage(const std::wstring& settingsFolder) {
    ProfileIniStore store(SettingsFilePath(settingsFolder));
    return ReadLanguage(store, GetUserDefaultUILanguage());
}

}  // namespace marksmith
