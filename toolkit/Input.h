// One keyboard event for SendInput.
#pragma once

#include <windows.h>

namespace tk {

inline INPUT KeyInput(WORD vk, WORD scan, DWORD flags, ULONG_PTR extraInfo = 0) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    input.ki.dwExtraInfo = extraInfo;
    return input;
}

}  // namespace tk
