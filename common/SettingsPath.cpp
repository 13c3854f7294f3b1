// The settings file's path without allocating, apart from the rest so that
// the hook library links it alone.
#include "SettingsFile.h"

#include <windows.h>

namespace marksmith {

unsigned ReadEnvVarInto(const wchar_t* name, wchar_t (&value)[kEnvValueCapacity]) {
    DWORD length = GetEnvironmentVariableW(name, value, kEnvValueCapacity - 1);
    // A value that does not fit reports its needed size and counts as missing.
    if (length >= kEnvValueCapacity - 1) length = 0;
    value[length] = L'\0';
    return length;
}

void SettingsFilePathInto(wchar_t (&path)[kSettingsPathCapacity]) {
    wchar_t appData[kEnvValueCapacity];
    const unsigned length = ReadEnvVarInto(L"APPDATA", appData);
    lstrcpynW(path, appData, static_cast<int>(length) + 1);
    lstrcatW(path, L"\\marksmith\\marksmith.ini");
}

}  // namespace marksmith
