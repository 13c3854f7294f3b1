// The main program's settings, held from LoadSettings until the program ends.
#pragma once

#include "core/Settings.h"

#include <string>

namespace marksmith {

extern std::wstring ExeFolder;       // the program's own folder, ending in a backslash
extern std::wstring SettingsFolder;  // %APPDATA%\marksmith\, ending in a backslash
extern MainSettings Settings;       // MainKey, HotKeyLetter, Starts, Activated, MinAlphaValue
// The interface's language, read with the settings (English until then).
extern Language InterfaceLanguage;

void LoadSettings();
// Errors of the settings file are swallowed: a failed write ends the save quietly.
void SaveSettings();

}  // namespace marksmith
