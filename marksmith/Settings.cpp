#include "Settings.h"

#include "common/SettingsFile.h"

namespace marksmith {

std::wstring ExeFolder;
std::wstring SettingsFolder;
MainSettings Settings;
Language InterfaceLanguage = Language::English;

void LoadSettings() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        LoadMainSettings(store, Settings);
        InterfaceLanguage = ReadInterfaceLanguage(SettingsFolder);
    } catch (...) {
        SaveSettings();
    }
    // After a failed read MainKey may still hold its initial zero.
    Settings.MainKey = ControlKeyFromSetting(Settings.MainKey);
}

void SaveSettings() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        SaveMainSettings(store, Settings);
    } catch (...) {
    }
}

}  // namespace marksmith
