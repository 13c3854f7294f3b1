// The main program's settings, held from LoadSettings until the program ends.
#pragma once

#include "core/Settings.h"

#include <functional>
#include <string>

namespace marksmith {

extern std::wstring ExeFolder;       // the program's own folder, ending in a backslash
// %APPDATA%\marksmith\, or ExeFolder for a portable copy; ending in a backslash
extern std::wstring SettingsFolder;
extern MainSettings Settings;       // MainKey, HotKeyLetter, Starts, Activated, MinAlphaValue
// The interface's language, read with the settings (English until then).
extern Language InterfaceLanguage;

void LoadSettings();
// Errors of the settings file are swallowed: a failed write ends the save
// quietly, and the settings live on in memory. False when not every key
// was written.
bool SaveSettings();
// Called once a run, at the first save that could not write the file (a
// folder that cannot be written), so the user hears of it once and not at
// each change.
extern std::function<void()> OnSettingsNotSaved;

}  // namespace marksmith
