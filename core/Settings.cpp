#include "Settings.h"

namespace marksmith {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view StripHexPrefix(std::string_view text, bool& isHex) {
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            isHex = true;
            return text.substr(prefix.size());
        }
    }
    isHex = false;
    return text;
}

}  // namespace

std::optional<std::int32_t> ParseIniInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool isHex = false;
    text = StripHexPrefix(text, isHex);
    if (text.empty()) return std::nullopt;

    if (isHex) {
        // Eight significant digits fill 32 bits; the result is their bit
        // pattern, so "0x80000000" is the most negative integer.
        std::uint32_t bits = 0;
        int significant = 0;
        for (char c : text) {
            int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            if (significant > 0 || digit != 0) ++significant;
            if (significant > 8) return std::nullopt;
            bits = (bits << 4) | static_cast<std::uint32_t>(digit);
        }
        if (negative) bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t ReadInt(IniStore& store, const SettingKey& key) {
    return ParseIniInt(store.Read(key.Section, key.Name)).value_or(key.Default);
}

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
}

bool SaveMainSettings(IniStore& store, const MainSettings& settings) {
    // The order fixes the layout of a file created by the first save:
    // Options (MainKey, HotKeyLetter, Starts, Activated), then Keyboard.
    return WriteInt(store, kMainKey, settings.MainKey) &&
           WriteInt(store, kHotKeyLetter, settings.HotKeyLetter) &&
           WriteInt(store, kStarts, settings.Starts) &&
           WriteInt(store, kMinAlphaValue, settings.MinAlphaValue) &&
           WriteBool(store, kActivated, settings.Activated);
}

WindowSettings LoadWindowSettings(IniStore& store) {
    WindowSettings result;
    result.MinAlphaValue = ReadInt(store, kMinAlphaValue);
    result.Opacity = static_cast<std::uint8_t>(ReadInt(store, kAlphaBlendValue));
    if (result.Opacity < result.MinAlphaValue)
        result.Opacity = static_cast<std::uint8_t>(result.MinAlphaValue);
    result.Top = ReadInt(store, kTop);
    result.Left = ReadInt(store, kLeft);
    return result;
}

bool SaveWindowSettings(IniStore& store, std::uint8_t opacity, std::int32_t top, std::int32_t left) {
    return WriteInt(store, kAlphaBlendValue, opacity) && WriteInt(store, kTop, top) &&
           WriteInt(store, kLeft, left);
}

}  // namespace marksmith
