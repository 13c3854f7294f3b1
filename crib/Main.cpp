#include "Entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return marksmith::crib::CribMain(GetCommandLineW());
}
