/*
 * Keeps the settings in globals that other code changes directly, and moves them to and from one
 * file. Each load or save makes its own store from SettingsFolder, so that folder has to be set
 * before LoadSettings runs.
 */
#include "Settings.h"

#include "common/SettingsFile.h"

namespace marksmith {

std::wstring ExeFolder;
std::wstring SettingsFolder;
MainSettings Settings;
Language InterfaceLanguage = Language::English;
std::vector<char32_t> RecentCharacters;
std::function<void()> OnSettingsNotSaved;

namespace {

bool g_toldNotSaved = false;

}  // namespace

void LoadSettings() {
    g_toldNotSaved = false;
    RecentCharacters.clear();
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        LoadMainSettings(store, Settings);
        RecentCharacters = LoadRecentCharacters(store);
        InterfaceLanguage = ReadInterfaceLanguage(SettingsFolder);
    } catch (...) {
        // Writes whatever Settings holds at the throw, which may be only partly read.
        SaveSettings();
    }
    // After a failed read MainKey may still hold its initial zero.
    Settings.MainKey = ControlKeyFromSetting(Settings.MainKey);
}

bool SaveRecentList() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        return SaveRecentCharacters(store, RecentCharacters);
    } catch (...) {
        // This failure reaches the caller alone; OnSettingsNotSaved does not run for the recent
        // list.
        return false;
    }
}

bool SaveSettings() {
    bool saved = false;
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        saved = SaveMainSettings(store, Settings);
    } catch (...) {
    }
    if (!saved && !g_toldNotSaved && OnSettingsNotSaved) {
        // Set before the call, so a failed save made inside the handler does not run it again.
        g_toldNotSaved = true;
        OnSettingsNotSaved();
    }
    return saved;
}

}  // namespace marksmith
