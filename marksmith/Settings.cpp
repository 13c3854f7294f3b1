#include "Settings.h"

#include "common/SettingsFile.h"

namespace marksmith {

std::wstring ExeFolder;
std::wstring SettingsFolder;
MainSettings Settings;

void LoadSettings() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        LoadMainSettings(store, Settings);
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
