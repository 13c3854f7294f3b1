// The settings file as both programs reach it: the folder rule and the
// private-profile reader and writer (one key per call, so neither program
// overwrites the other's keys).
#pragma once

#include "core/Settings.h"

#include <string>

namespace marksmith {

// An environment variable's value; empty when it is missing or does not fit
// into 259 characters.
std::string ReadEnvVar(const char* name);

// "%APPDATA%\marksmith\", creating the marksmith folder (one level) if missing.
std::string BuildSettingsFolder();

inline std::string SettingsFilePath(const std::string& settingsFolder) {
    return settingsFolder + "marksmith.ini";
}

class ProfileIniStore final : public IniStore {
public:
    explicit ProfileIniStore(std::string path) : path_(std::move(path)) {}
    std::string Read(const char* section, const char* key) override;
    bool Write(const char* section, const char* key, const std::string& value) override;

private:
    std::string path_;
};

}  // namespace marksmith
