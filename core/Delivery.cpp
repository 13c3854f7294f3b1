#include "Delivery.h"

#include "KeySnare.h"

namespace marksmith {

DeliverySetting DeliveryFromSetting(std::int32_t stored) {
    switch (stored) {
        case 1: return DeliverySetting::AlwaysPost;
        case 2: return DeliverySetting::AlwaysInputStream;
        default: return DeliverySetting::Automatic;
    }
}

bool SameWindowClass(std::string_view one, std::string_view other) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (one.size() != other.size()) return false;
    for (size_t i = 0; i < one.size(); ++i)
        if (lower(one[i]) != lower(other[i])) return false;
    return true;
}

bool IsInputStreamHost(std::string_view windowClass) {
    for (std::string_view host : kInputStreamHosts)
        if (SameWindowClass(host, windowClass)) return true;
    return false;
}

DeliveryRoute ChooseRoute(DeliverySetting setting, std::string_view targetClass) {
    switch (setting) {
        case DeliverySetting::AlwaysPost: return DeliveryRoute::Post;
        case DeliverySetting::AlwaysInputStream: return DeliveryRoute::InputStream;
        case DeliverySetting::Automatic: break;
    }
    return IsInputStreamHost(targetClass) ? DeliveryRoute::InputStream : DeliveryRoute::Post;
}

std::vector<InjectedKey> InputStreamSequence(char32_t character, HeldModifiers held) {
    std::vector<InjectedKey> keys;
    const bool liftAlt = (held.LeftAlt || held.RightAlt) && !held.Control;
    const auto mask = static_cast<std::uint16_t>(kVkMask);
    const auto leftAlt = static_cast<std::uint16_t>(kVkLMenu), rightAlt = static_cast<std::uint16_t>(kVkRMenu);
    if (liftAlt) {
        keys.push_back({InjectedKey::Key, mask, false, false});
        keys.push_back({InjectedKey::Key, mask, true, false});
        if (held.LeftAlt) keys.push_back({InjectedKey::Key, leftAlt, true, false});
        if (held.RightAlt) keys.push_back({InjectedKey::Key, rightAlt, true, true});
    }
    const Utf16Units units = ToUtf16(character);
    for (int i = 0; i < units.Count; ++i) {
        keys.push_back({InjectedKey::Character, static_cast<std::uint16_t>(units.Unit[i]), false, false});
        keys.push_back({InjectedKey::Character, static_cast<std::uint16_t>(units.Unit[i]), true, false});
    }
    if (liftAlt) {
        if (held.LeftAlt) keys.push_back({InjectedKey::Key, leftAlt, false, false});
        if (held.RightAlt) keys.push_back({InjectedKey::Key, rightAlt, false, true});
    }
    return keys;
}

}  // namespace marksmith
