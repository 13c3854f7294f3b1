#include "Entry.h"
#include "toolkit/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    tk::RestrictDllSearchToSystem();
    return marksmith::crib::CribMain(GetCommandLineW());
}
