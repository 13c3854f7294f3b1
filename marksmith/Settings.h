// The main program's settings, held from LoadSettings until the program ends.
#pragma once

#include "core/Settings.h"

#include <functional>
#include <string>
#include <vector>

namespace marksmith {

extern std::wstring ExeFolder;       // the program's own folder, ending in a backslash
// %APPDATA%\marksmith\, or ExeFolder for a portable copy; ending in a backslash
extern std::wstring SettingsFolder;
extern MainSettings Settings;       // MainKey, HotKeyLetter, Starts, Activated, MinAlphaValue
// The interface's language, read with the settings (English until then).
extern Language InterfaceLanguage;
// The characters the palette picked lately, newest first ([Recent]); this
// program alone keeps them.
extern std::vector<char32_t> RecentCharacters;

void LoadSettings();
// Errors of the settings file are swallowed: a failed write ends the save
// quietly, and the settings live on in memory. False when not every key
// was written.
bool SaveSettings();
// Writes RecentCharacters: the palette calls it only when the list changed.
bool SaveRecentList();
// Called once a run, at the first save that could not write the file (a
// folder that cannot be written), so the user hears of it once and not at
// each change.
extern std::function<void()> OnSettingsNotSaved;

}  // namespace marksmith
