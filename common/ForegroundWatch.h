// Follows the window in front without polling: Windows' foreground events
// and, since Wine raises none of those, its focus events (a new focus in any
// program means a look at the foreground). Out of context, so the calls come
// on the thread that made the watch, from its message loop.
#pragma once

#include "toolkit/Handle.h"

#include <functional>

namespace marksmith {

using UniqueWinEventHook = tk::Unique<HWINEVENTHOOK, UnhookWinEvent>;

class ForegroundWatch {
public:
    // Called at every change of the foreground or of the focus, with the
    // window in front: the one a foreground event names, for a focus event
    // the foreground window then.
    explicit ForegroundWatch(std::function<void(HWND foreground)> changed);
    ~ForegroundWatch();
    ForegroundWatch(const ForegroundWatch&) = delete;
    ForegroundWatch& operator=(const ForegroundWatch&) = delete;

private:
    static void CALLBACK Event(HWINEVENTHOOK hook, DWORD event, HWND window, LONG, LONG, DWORD, DWORD);

    std::function<void(HWND)> changed_;
    UniqueWinEventHook foreground_;
    UniqueWinEventHook focus_;
};

}  // namespace marksmith
