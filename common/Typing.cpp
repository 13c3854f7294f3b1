#include "Typing.h"

#include "core/KeySnare.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <cstring>
#include <string>
#include <vector>

namespace marksmith {

HWND FindTargetWindow() {
    if (HWND focus = GetFocus()) return focus;
    DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (thread == 0) return nullptr;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    return info.hwndFocus;
}

namespace {

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    const int length = window ? GetClassNameW(window, name, 256) : 0;
    return tk::Narrow({name, static_cast<size_t>(length)});
}

// Types the character as if from the keyboard, marked as ours so the hook
// lets it pass.
void SendThroughInputStream(char32_t character) {
    const HeldModifiers held{GetAsyncKeyState(VK_LMENU) < 0, GetAsyncKeyState(VK_RMENU) < 0,
                             GetAsyncKeyState(VK_CONTROL) < 0};
    std::vector<INPUT> inputs;
    for (const InjectedKey& key : InputStreamSequence(character, held)) {
        const DWORD up = key.Up ? KEYEVENTF_KEYUP : 0;
        if (key.What == InjectedKey::Character) {
            inputs.push_back(tk::KeyInput(0, key.Code, KEYEVENTF_UNICODE | up, kOurInputMark));
        } else {
            const auto scan = static_cast<WORD>(MapVirtualKeyW(key.Code, MAPVK_VK_TO_VSC));
            inputs.push_back(
                tk::KeyInput(key.Code, scan, up | (key.Extended ? KEYEVENTF_EXTENDEDKEY : 0), kOurInputMark));
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

void TypeCharacter(char32_t character, DeliverySetting setting) {
    if (character == 0) return;
    TypeCharacterInto(FindTargetWindow(), character, setting);
}

void TypeCharacterInto(HWND target, char32_t character, DeliverySetting setting) {
    if (character == 0) return;

    // Windowless XAML hosts drop posted characters: they read the input stream.
    const DeliveryRoute route = ChooseRoute(setting, ClassOf(target ? target : GetForegroundWindow()));
    if (route == DeliveryRoute::InputStream) {
        SendThroughInputStream(character);
        return;
    }

    // Mozilla's windows take typed characters as IME characters.
    char title[4097] = {};
    GetWindowTextA(GetForegroundWindow(), title, sizeof title);
    const UINT message = std::strstr(title, "Mozilla") ? WM_IME_CHAR : WM_CHAR;

    // Always the code point: an ANSI post would go through the system code
    // page, which turns Windows-1252 characters into others elsewhere. Above
    // U+FFFF the surrogate pair, one message after the other.
    if (!target) return;
    const Utf16Units units = ToUtf16(character);
    for (int i = 0; i < units.Count; ++i) PostMessageW(target, message, units.Unit[i], 1);
}

}  // namespace marksmith
