// How a typed character reaches the target window. Classic windows take a
// posted WM_CHAR; windowless XAML hosts (UWP, WinUI 3, XAML islands) read only
// the system's input stream and drop posted characters without a trace, so
// they get the character through SendInput instead.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace marksmith {

enum class DeliveryRoute { Post, InputStream };

// [Options] Delivery: 0 (or missing, or anything else) chooses by the target,
// 1 always posts, 2 always uses the input stream.
enum class DeliverySetting { Automatic = 0, AlwaysPost = 1, AlwaysInputStream = 2 };
DeliverySetting DeliveryFromSetting(std::int32_t stored);

// Window classes of hosts that read keyboard input only from the input stream.
inline constexpr std::string_view kInputStreamHosts[] = {
    "Windows.UI.Core.CoreWindow",                         // UWP apps (Calculator, Settings)
    "ApplicationFrameWindow",                             // the frame around UWP apps
    "Windows.UI.Input.InputSite.WindowClass",             // input site of system XAML islands
    "Windows.UI.Composition.DesktopWindowContentBridge",  // content bridge of system XAML islands
    "DesktopWindowXamlSource",                            // a XAML island's own window
    "Microsoft.UI.Content.DesktopChildSiteBridge",        // WinUI 3 content
    "InputSiteWindowClass",                               // input site of WinUI 3 content
};

// Window classes match without regard to case, as Windows matches them.
bool SameWindowClass(std::string_view one, std::string_view other);
bool IsInputStreamHost(std::string_view windowClass);
DeliveryRoute ChooseRoute(DeliverySetting setting, std::string_view targetClass);

// One event of a sequence injected with SendInput.
struct InjectedKey {
    enum Kind : std::uint8_t { Key, Character } What;
    std::uint16_t Code;  // a virtual key, or a UTF-16 code unit
    bool Up;
    bool Extended;
    bool operator==(const InjectedKey&) const = default;
};

struct HeldModifiers {
    bool LeftAlt = false;
    bool RightAlt = false;
    bool Control = false;  // either Ctrl
};

// The events that type one character through the input stream. A character
// injected while Alt is held without Ctrl arrives as a system character and
// types nothing, so Alt is let up first, behind the unassigned mask key (a
// lone Alt release would open the application's menu), and pressed again
// after the character for the user's next key and final release. A character
// above U+FFFF goes as its surrogate pair, whole, one unit after the other.
std::vector<InjectedKey> InputStreamSequence(char32_t character, HeldModifiers held);

// The UTF-16 code units of a Unicode scalar value: one, or a surrogate pair.
struct Utf16Units {
    char16_t Unit[2];
    int Count;
};
constexpr Utf16Units ToUtf16(char32_t character) {
    if (character < 0x10000) return {{static_cast<char16_t>(character), 0}, 1};
    const char32_t value = character - 0x10000;
    return {{static_cast<char16_t>(0xD800 + (value >> 10)), static_cast<char16_t>(0xDC00 + (value & 0x3FF))}, 2};
}

}  // namespace marksmith
