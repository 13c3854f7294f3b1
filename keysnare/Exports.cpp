#include <windows.h>

extern "C" {
void __stdcall HookOn() {}
void __stdcall HookOff() {}
void __stdcall TurnOff() {}
void __stdcall GetMainKey() {}
}
