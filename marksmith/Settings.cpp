#include "Settings.h"

#include "common/SettingsFile.h"

namespace marksmith {

std::string ExeFolder;
std::string SettingsFolder;
MainSettings Settings;

void LoadSettings() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        LoadMainSettings(store, Settings);
    } catch (...) {
        SaveSettings();
    }
    if (Settings.MainKey == 0) Settings.MainKey = kDefaultControlKey;
}

void SaveSettings() {
    try {
        ProfileIniStore store(SettingsFilePath(SettingsFolder));
        SaveMainSettings(store, Settings);
    } catch (...) {
    }
}

}  // namespace marksmith
