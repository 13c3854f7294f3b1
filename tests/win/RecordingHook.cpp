// Stands in for keysnare.dll beside the test programs: records each call of
// the main program, and its own unloading, as a line in the file named by
// MARKSMITH_TEST_CALL_LOG, so a test can read the order after the fact.
#include <windows.h>

namespace {

void Record(const char* line) {
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"MARKSMITH_TEST_CALL_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
}

// Whether the main program's settings file exists at this moment.
bool SettingsFileExists() {
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"APPDATA", path, MAX_PATH - 32);
    if (length == 0 || length >= MAX_PATH - 32) return false;
    lstrcatW(path, L"\\marksmith\\marksmith.ini");
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

extern "C" {

__declspec(dllexport) void WINAPI HookOn() { Record("HookOn"); }
__declspec(dllexport) void WINAPI HookOff() { Record("HookOff"); }
__declspec(dllexport) void WINAPI TurnOff() { Record(SettingsFileExists() ? "TurnOff, settings saved" : "TurnOff"); }
__declspec(dllexport) void WINAPI GetMainKey() { Record("GetMainKey"); }
__declspec(dllexport) void WINAPI RenewHook() { Record("RenewHook"); }
__declspec(dllexport) void WINAPI HoldKeys() { Record("HoldKeys"); }
__declspec(dllexport) void WINAPI ReleaseKeys() { Record("ReleaseKeys"); }
__declspec(dllexport) void WINAPI SetPaletteProcess(DWORD processId) {
    char line[32];
    wsprintfA(line, "SetPaletteProcess %lu", processId);
    Record(line);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == DLL_PROCESS_DETACH) Record("unloaded");
    return TRUE;
}

}  // extern "C"
