/*
 * Turns the text of the settings store into typed settings and back, through the IniStore it is
 * given. The load and save routines go through ReadInt, ReadBool, WriteInt and WriteBool, so
 * defaults and number formats are decided in one place. The interface language is the exception:
 * it is read as text and falls back on the display language.
 */
#include "Settings.h"

namespace marksmith {
// Text that ParseIniInt refuses counts as absent: a HotKeyLetter of "abc" gives the key's default,
// 90.
std::int32_t ReadInt(IniStore& store, const SettingKey& key) {
    return ParseIniInt(store.Read(key.Section, key.Name)).value_or(key.Default);
}

// Every nonzero integer is true, though WriteBool stores only 1 or 0.
bool ReadBool(IniStore& store, const SettingKey& key) { return ReadInt(store, key) != 0; }

bool WriteInt(IniStore& store, const SettingKey& key, std::int32_t value) {
    return store.Write(key.Section, key.Name, std::to_string(value));
}

bool WriteBool(IniStore& store, const SettingKey& key, bool value) {
    return store.Write(key.Section, key.Name, value ? "1" : "0");
}

void LoadMainSettings(IniStore& store, MainSettings& settings) {
    settings.MainKey = ControlKeyFromSetting(ReadInt(store, kMainKey));
    settings.HotKeyLetter = static_cast<std::uint16_t>(ReadInt(store, kHotKeyLetter));
    settings.Starts = ReadInt(store, kStarts);
    settings.Activated = ReadBool(store, kActivated);
    settings.MinAlphaValue = ReadInt(store, kMinAlphaValue);
    settings.Delivery = ReadInt(store, kDelivery);
    settings.KeepLayoutAltGr = ReadBool(store, kKeepLayoutAltGr);
}

bool SaveMainSettings(IniStore& store, const MainSettings& settings) {
    // The order fixes the layout of a file created by the first save:
    // Options (MainKey, HotKeyLetter, Starts, Activated, KeepLayoutAltGr), then Keyboard.
    return WriteInt(store, kMainKey, settings.MainKey) &&
           WriteInt(store, kHotKeyLetter, settings.HotKeyLetter) &&
           WriteInt(store, kStarts, settings.Starts) &&
           WriteInt(store, kMinAlphaValue, settings.MinAlphaValue) &&
           WriteBool(store, kActivated, settings.Activated) &&
           WriteBool(store, kKeepLayoutAltGr, settings.KeepLayoutAltGr);
}

WindowSettings LoadWindowSettings(IniStore& store) {
    WindowSettings result;
    result.MinAlphaValue = ReadInt(store, kMinAlphaValue);
    result.Opacity = static_cast<std::uint8_t>(ReadInt(store, kAlphaBlendValue));
    // The opacity may not start below the minimum: 30 stored with a minimum of 50 becomes 50.
    if (result.Opacity < result.MinAlphaValue)
        result.Opacity = static_cast<std::uint8_t>(result.MinAlphaValue);
    result.Top = ReadInt(store, kTop);
    result.Left = ReadInt(store, kLeft);
    result.Delivery = ReadInt(store, kDelivery);
    result.MainKey = ControlKeyFromSetting(ReadInt(store, kMainKey));
    return result;
}

std::optional<Language> LanguageFromSetting(std::string_view text) {
    auto is = [text](const char* name) {
        // The length test comes first, as it guards both index reads. Setting bit 0x20 folds ASCII
        // capitals, so "EN" matches and "eng" does not.
        return text.size() == 2 && (text[0] | 0x20) == name[0] && (text[1] | 0x20) == name[1];
    };
    if (is("en")) return Language::English;
    if (is("ru")) return Language::Russian;
    return std::nullopt;
}

Language ChooseLanguage(std::string_view setting, std::uint16_t displayLanguage) {
    constexpr std::uint16_t kPrimaryRussian = 0x19;  // LANG_RUSSIAN
    if (auto chosen = LanguageFromSetting(setting)) return *chosen;
    // The low ten bits of a Windows language identifier are the primary language, so every
    // regional variant counts: 0x419 & 0x3FF is 0x19.
    return (displayLanguage & 0x3FF) == kPrimaryRussian ? Language::Russian : Language::English;
}

Language ReadLanguage(IniStore& store, std::uint16_t displayLanguage) {
    return ChooseLanguage(store.Read(kLanguage.Section, kLanguage.Name), displayLanguage);
}

// Stops at the first failed write, and the values before it stay written.
bool SaveWindowSettings(IniStore& store, std::uint8_t opacity, std::int32_t top, std::int32_t left) {
    return WriteInt(store, kAlphaBlendValue, opacity) && WriteInt(store, kTop, top) &&
           WriteInt(store, kLeft, left);
}

}  // namespace marksmith
