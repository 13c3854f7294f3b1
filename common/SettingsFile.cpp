#include "SettingsFile.h"

#include <windows.h>

namespace marksmith {

std::string ReadEnvVar(const char* name) {
    char buffer[261] = {};
    DWORD length = GetEnvironmentVariableA(name, buffer, 260);
    // A value that does not fit reports its needed size and counts as missing.
    if (length == 0 || length >= 260) return {};
    return buffer;
}

std::string BuildSettingsFolder() {
    std::string folder = ReadEnvVar("APPDATA") + "\\";
    const std::string ours = folder + "marksmith";
    DWORD attributes = GetFileAttributesA(ours.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        CreateDirectoryA(ours.c_str(), nullptr);
    return ours + "\\";
}

std::string ProfileIniStore::Read(const char* section, const char* key) {
    // Grow until the value fits: a truncated number could parse as another one.
    std::string value(256, '\0');
    for (;;) {
        DWORD length = GetPrivateProfileStringA(section, key, "", value.data(),
                                                static_cast<DWORD>(value.size()), path_.c_str());
        if (length + 1 < value.size()) {
            value.resize(length);
            return value;
        }
        // No integer needs a megabyte; treat such a value as unreadable.
        if (value.size() >= (1u << 20)) return {};
        value.resize(value.size() * 4);
    }
}

bool ProfileIniStore::Write(const char* section, const char* key, const std::string& value) {
    return WritePrivateProfileStringA(section, key, value.c_str(), path_.c_str()) != FALSE;
}

}  // namespace marksmith
