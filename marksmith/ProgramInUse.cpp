#include "ProgramInUse.h"

#include "common/Rights.h"
#include "toolkit/Accessible.h"
#include "toolkit/Com.h"
#include "toolkit/Dpi.h"
#include "toolkit/Handle.h"
#include "toolkit/Library.h"
#include "toolkit/Strings.h"

#include <memory>
#include <new>

namespace marksmith {

PaletteSystemCalls PaletteCalls = {SetForegroundWindow, AccessibleCaretInTime, nullptr};

namespace {

ScreenRect ToScreenRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The DPI a window's program draws it at: 96 for a program unaware of DPI,
// which Windows scales, the system's for one aware of the system's alone,
// the monitor's for one aware of each monitor (GetDpiForWindow, Windows 10
// 1607). Where Windows cannot tell, the monitor's: nothing is scaled.
UINT ProgramDpi(HWND window, UINT monitorDpi) {
    using Function = UINT(WINAPI*)(HWND);
    static const auto function = tk::ProcAddress<Function>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    const UINT dpi = function ? function(window) : 0;
    return dpi != 0 ? dpi : monitorDpi;
}

// One question to a program's accessible caret, shared by the thread that
// asks it and the one that waits, whichever is done last frees it.
struct CaretQuestion {
    HWND Focus = nullptr;
    RECT Caret = {};
    bool Found = false;
    tk::UniqueHandle Answered;
};

DWORD WINAPI AskForCaret(void* parameter) {
    const std::unique_ptr<std::shared_ptr<CaretQuestion>> handed(static_cast<std::shared_ptr<CaretQuestion>*>(parameter));
    const std::shared_ptr<CaretQuestion> question = *handed;
    {
        // The apartment is left before the thread ends.
        tk::ComApartment apartment;
        question->Found = tk::AccessibleCaret(question->Focus, question->Caret);
    }
    SetEvent(question->Answered.Get());
    return 0;
}

}  // namespace

bool AccessibleCaretInTime(HWND focus, RECT& caret) {
    if (!focus) return false;
    auto question = std::make_shared<CaretQuestion>();
    question->Focus = focus;
    question->Answered.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!question->Answered) return false;
    // A program that hangs holds its question's thread, never ours.
    auto* handed = new (std::nothrow) std::shared_ptr<CaretQuestion>(question);
    if (!handed) return false;
    const tk::UniqueHandle thread(CreateThread(nullptr, 0, AskForCaret, handed, 0, nullptr));
    if (!thread) {
        delete handed;
        return false;
    }
    if (WaitForSingleObject(question->Answered.Get(), kAccessibleCaretTime) != WAIT_OBJECT_0) return false;
    caret = question->Caret;
    return question->Found;
}

ProgramInUse FindProgramInUse(HWND window, HWND lastFocus) {
    ProgramInUse program;
    if (!window || !IsWindow(window)) return program;
    program.Window = window;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (thread != 0 && GetGUIThreadInfo(thread, &info)) {
        program.Focus = info.hwndFocus;
        if (info.hwndCaret && info.rcCaret.bottom > info.rcCaret.top) {
            POINT origin = {0, 0};
            ClientToScreen(info.hwndCaret, &origin);
            const UINT monitorDpi = tk::MonitorDpi(MonitorFromWindow(info.hwndCaret, MONITOR_DEFAULTTONEAREST));
            program.Caret = CaretOnScreen(ToScreenRect(info.rcCaret), {origin.x, origin.y},
                                          static_cast<std::int32_t>(ProgramDpi(info.hwndCaret, monitorDpi)),
                                          static_cast<std::int32_t>(monitorDpi));
        }
    }
    if (!program.Focus && lastFocus && IsWindow(lastFocus) && GetAncestor(lastFocus, GA_ROOT) == window)
        program.Focus = lastFocus;
    // Chromium, Electron and XAML draw their own caret and tell it only so.
    RECT caret = {};
    if (!program.Caret && program.Focus && PaletteCalls.AccessibleCaret &&
        PaletteCalls.AccessibleCaret(program.Focus, caret))
        program.Caret = ToScreenRect(caret);
    RECT focus = {};
    if (program.Focus && GetWindowRect(program.Focus, &focus)) program.FocusRect = ToScreenRect(focus);
    program.HigherRights = RunsWithHigherRights(window);
    return program;
}

bool MayBeProgramInUse(HWND window) {
    if (!window || !IsWindow(window) || window == GetDesktopWindow()) return false;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) return false;
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return IsProgramInUseClass(tk::Narrow({name, static_cast<size_t>(length > 0 ? length : 0)}));
}

HWND TopProgramWindow() {
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        // Tool windows and topmost ones float above the program the user worked in.
        const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
        if (IsWindowVisible(window) && !IsIconic(window) && !(exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) &&
            MayBeProgramInUse(window))
            return window;
    }
    return nullptr;
}

PaletteSpot SpotFor(const ProgramInUse& program) {
    PaletteSpot spot;
    spot.Caret = program.Caret;
    spot.Focus = program.FocusRect;
    const std::optional<ScreenRect>& anchor = spot.Caret ? spot.Caret : spot.Focus;
    if (anchor) {
        const RECT rect = {anchor->Left, anchor->Top, anchor->Right, anchor->Bottom};
        spot.Monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    } else if (program.Window) {
        spot.Monitor = MonitorFromWindow(program.Window, MONITOR_DEFAULTTONEAREST);
    } else {
        spot.Monitor = tk::WorkingMonitor();
    }
    const RECT area = tk::WorkArea(spot.Monitor);
    spot.WorkArea = ToScreenRect(area);
    return spot;
}

}  // namespace marksmith
