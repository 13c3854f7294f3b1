// The shared settings file: its keys, the integer read rules and the routines
// that read and write each program's keys. Platform-free: the file itself is
// reached through IniStore, which the Windows side implements with the
// private-profile functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Language.h"

namespace marksmith {

struct SettingKey {
    const char* Section;
    const char* Name;
    std::int32_t Default;
};

inline constexpr SettingKey kMainKey{"Options", "MainKey", 165};
inline constexpr SettingKey kHotKeyLetter{"Options", "HotKeyLetter", 90};
inline constexpr SettingKey kStarts{"Options", "Starts", 0};
inline constexpr SettingKey kActivated{"Options", "Activated", 1};
inline constexpr SettingKey kMinAlphaValue{"Keyboard", "MinAlphaValue", 50};
// Whether the keys to which the user's keyboard layout gives a character with
// AltGr stay the layout's while AltGr is the control key.
inline constexpr SettingKey kKeepLayoutAltGr{"Options", "KeepLayoutAltGr", 1};
// How characters reach their target (core/Delivery.h); read, never written.
inline constexpr SettingKey kDelivery{"Options", "Delivery", 0};
// The interface's language as text, "en" or "ru" (core/Language.h); read at
// start by both programs, never written. The default stands for "follow Windows".
inline constexpr SettingKey kLanguage{"Options", "Language", 0};
// The characters the palette picked lately, newest first, as hexadecimal code
// points a space apart ("2014 AB BB"); written by the main program alone,
// only when the list changes. The default is unused: the value is no integer.
inline constexpr SettingKey kRecentCharacters{"Recent", "Characters", 0};
inline constexpr SettingKey kAlphaBlendValue{"Keyboard", "AlphaBlendValue", 255};
inline constexpr SettingKey kTop{"Keyboard", "Top", 200};
inline constexpr SettingKey kLeft{"Keyboard", "Left", 200};

inline constexpr std::uint8_t kDefaultControlKey = 165;  // VK_RMENU, "AltGr"

// The control key a stored MainKey stands for: its low byte, 0 meaning the default.
constexpr std::uint8_t ControlKeyFromSetting(std::int32_t stored) {
    const auto key = static_cast<std::uint8_t>(stored);
    return key != 0 ? key : kDefaultControlKey;
}

// A signed 32-bit integer as the settings file stores it: leading spaces, one
// sign, then decimal digits or up to eight significant hexadecimal digits after
// "$", "0x", "0X", "x" or "X". Anything else is no integer.
std::optional<std::int32_t> ParseIniInt(std::string_view text);

// One settings file, read and written one key at a time.
class IniStore {
public:
    virtual ~IniStore() = default;
    // The key's text; empty when the file, section or key is missing.
    virtual std::string Read(const char* section, const char* key) = 0;
    // False when the key could not be written.
    virtual bool Write(const char* section, const char* key, const std::string& value) = 0;
};

std::int32_t ReadInt(IniStore& store, const SettingKey& key);
bool ReadBool(IniStore& store, const SettingKey& key);
bool WriteInt(IniStore& store, const SettingKey& key, std::int32_t value);
bool WriteBool(IniStore& store, const SettingKey& key, bool value);

// The main program's values; zero and false until loaded.
struct MainSettings {
    std::uint8_t MainKey = 0;
    std::uint16_t HotKeyLetter = 0;
    std::int32_t Starts = 0;
    bool Activated = false;
    std::int32_t MinAlphaValue = 0;
    std::int32_t Delivery = 0;  // read at start only: a save never writes it
    bool KeepLayoutAltGr = false;
};

void LoadMainSettings(IniStore& store, MainSettings& settings);
// Stops at the first key that cannot be written; the keys before it stay written.
bool SaveMainSettings(IniStore& store, const MainSettings& settings);

// The hint window's place and opacity as read from the file, and the main
// program's keys the hint follows: how a click's character is delivered,
// and the control key its key tips name.
struct WindowSettings {
    std::int32_t MinAlphaValue = 0;
    std::uint8_t Opacity = 255;
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Delivery = 0;
    std::uint8_t MainKey = kDefaultControlKey;
};

WindowSettings LoadWindowSettings(IniStore& store);

// The recent characters as kRecentCharacters stores them (core/RecentSetting.cpp), read as untrusted
// input: words of one to six hexadecimal digits, a space or a comma apart;
// a word that is no such number, or a number the list may not hold (no
// Unicode scalar value, a control character, a noncharacter), or one seen
// before, is passed over; the first 24 count. Anything else in the text is
// no word.
std::vector<char32_t> ParseRecentCharacters(std::string_view text);
std::string FormatRecentCharacters(std::span<const char32_t> recent);
std::vector<char32_t> LoadRecentCharacters(IniStore& store);
bool SaveRecentCharacters(IniStore& store, std::span<const char32_t> recent);

// The interface's language for this user: kLanguage, else the display language.
Language ReadLanguage(IniStore& store, std::uint16_t displayLanguage);
bool SaveWindowSettings(IniStore& store, std::uint8_t opacity, std::int32_t top, std::int32_t left);

}  // namespace marksmith
