/* Holds one hidden window for as long as the harness runs. Without any
   window, Wine's desktop process (explorer /desktop) ends, and every later
   program that creates a window stalls for seconds while it is replaced.
   Creates the file named on its command line once its window exists. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    MSG message;
    HANDLE ready;
    (void)instance, (void)previous, (void)show;
    CreateWindowExA(0, "STATIC", "wine-keepalive", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    ready = CreateFileA(commandLine, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
