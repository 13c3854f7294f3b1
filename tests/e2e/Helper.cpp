// A small Windows program the end-to-end tests drive:
//   helper target FILE [TITLE [CLASS]]
//                           a window with an edit box; every change of its text
//                           is written to FILE as UTF-8; titled TITLE, or
//                           "Marksmith typing target"; of class CLASS, or
//                           MarksmithTypingTarget
//   helper host FILE        a window of the class that UWP apps type into,
//                           without an edit box; writes every character it
//                           gets to FILE as UTF-8, those that did not come
//                           from the input stream (a VK_PACKET key) after "~"
//   helper text TITLE       prints, as UTF-8, the text of the first edit box of
//                           the top-level window whose title contains TITLE
//   helper wait-receptor    waits (at most 20 s) until the main program has
//                           published its window and runs its message loop
//   helper receptor         whether a main program's window is published now
//   helper window CLASS [TITLE]
//                           waits (at most 20 s) for a visible top-level window
//                           of that class whose title contains TITLE; prints
//                           its handle and its screen rectangle
//   helper child CLASS TEXT waits for a visible control with this text in a
//                           visible top-level window of that class; prints its
//                           handle and its screen rectangle
//   helper gone CLASS       waits (at most 20 s) until no top-level window of
//                           that class is visible
//   helper run NAME=VALUE... -- PROGRAM [ARG...]
//                           runs PROGRAM with these environment variables set
//                           (Wine sets some, APPDATA among them, anew for
//                           every program started from Linux), waits for it
//                           and returns its exit code; it ends with the helper
//   helper storm N          posts N key reports (minus and C in turn) to the
//                           running main program, in batches, to a window of
//                           its own once it is steadily in the foreground
//                           (exit code 2 when it does not get there); prints how many
//                           characters arrived, how many out of order, how
//                           many of its questions to the main program went
//                           unanswered
//   helper stranger         a hidden window of class MarksmithStranger, titled
//                           "Marksmith stranger", that counts the key reports
//                           posted to it; closed, it ends with that count as
//                           its exit code
//   helper hang FILE        a window that, once it is steadily in the
//                           foreground, creates FILE and stops reading its
//                           messages for good
//   helper reports N TITLE  posts N key reports (minus) to the main program,
//                           if the foreground window's title holds TITLE
//   helper broadcast NAME N WPARAM
//                           sends the registered message NAME to every
//                           top-level window N times, with WPARAM and 133
//   helper count CLASS      prints how many visible top-level windows of that
//                           class there are
//   helper message-box TITLE
//                           waits for a message box captioned TITLE, prints its
//                           text and presses its OK button
//   helper opacity CLASS    waits (at most 20 s) for a visible top-level window
//                           of that class and prints its layered opacity (0 to
//                           255; 255 for a window that is not layered)
//   helper old-tray FILE    a notification area of the old kind, as some
//                           replacements of Explorer's are: a window of the
//                           shell's tray class, found before Wine's own, that
//                           takes icons but refuses NOTIFYICON_VERSION_4; it
//                           creates FILE once its window is there and writes
//                           "WINDOW ID MESSAGE" of the first icon added to it
//   helper old-click WINDOW ID MESSAGE right|double|right-other
//                           sends the old format's notifications of a right
//                           click or a double click on that icon (the event in
//                           lParam, the id in wParam), as such a shell does;
//                           right-other names the id plus one
//   helper foreground       prints the class and the title of the foreground
//                           window, empty when there is none
//   helper no-mutex NAME    waits (at most 20 s) until no mutex of that name
//                           exists
//   helper processes NAME   prints the id and the full path, as UTF-8, of each
//                           running process whose program file is NAME, one a
//                           line
//   helper version FILE     prints the file version from the fixed part of the
//                           file's version resource and its ProductName and
//                           ProductVersion strings, one a line
//   helper tray-icons       prints how many icons Wine's system tray shows
//   helper tray-icon        waits (at most 20 s) for an icon in Wine's system
//                           tray and prints the screen point of its middle
//   helper client CLASS     waits (at most 20 s) for a visible top-level window
//                           of that class and prints its client rectangle in
//                           screen coordinates
//   helper window-text CLASS
//                           waits (at most 20 s) for a visible top-level window
//                           of that class; prints its screen rectangle on one
//                           line and its window text, as UTF-8, after it
//   helper dpi              prints the system's DPI
//   helper end-session REASON
//                           as the Restart Manager does: sends every top-level
//                           window of the running main program's process
//                           WM_QUERYENDSESSION and then WM_ENDSESSION (TRUE)
//                           with lParam REASON (1: ENDSESSION_CLOSEAPP)
//   helper hold-mutex NAME FILE
//                           holds a mutex of that name as an instance started
//                           with other rights would (waited on, never opened
//                           with full access), creates FILE, and waits to be ended
//   helper hold-hot-key MODIFIERS VK FILE
//                           registers that hot key, creates FILE, and waits to
//                           be ended
//   helper write-profile SECTION KEY VALUE FILE
//                           writes the key into the settings file FILE as any
//                           Windows program would (WritePrivateProfileStringW);
//                           \uXXXX in SECTION, KEY and VALUE is that UTF-16
//                           unit (a command line outside ASCII does not reach
//                           a program under a locale Linux lacks)
//   helper accessible CLASS waits (at most 20 s) for a visible top-level window
//                           of that class and prints, as a screen reader
//                           learns it from the program, the window and each
//                           window in it (class, the role and name of its
//                           client area's accessible object) and under each
//                           the simple elements of that object (role, name,
//                           value, default action), one a line, indented by
//                           depth
#include "tests/e2e/ReceptorProbe.h"

#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>
#include <shellapi.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length,
                        nullptr, nullptr);
    return result;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    LRESULT length = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void WriteFileAtomically(const std::wstring& path, const std::string& content) {
    const std::wstring temp = path + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    // A reader that holds the file without sharing it for deletion makes
    // the rename fail for as long as it reads: the text must still arrive.
    for (int tries = 0; tries < 200 && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING); ++tries)
        Sleep(10);
}

std::wstring g_outputPath;
HWND g_edit = nullptr;

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            g_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_BORDER, 0, 0,
                                     400, 200, window, nullptr, nullptr, nullptr);
            return 0;
        case WM_SETFOCUS:
            SetFocus(g_edit);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE) WriteFileAtomically(g_outputPath, Utf8(WindowText(g_edit)));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A visible top-level window of a class of its own, in the foreground.
HWND CreateFrontWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, int width, int height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, width, height,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    SetForegroundWindow(window);
    return window;
}

// Whether the window, of this thread, is in front and stays there for half
// a second on end (the focus has settled), within 20 s; handles the thread's
// messages meanwhile.
bool KeepsTheForeground(HWND window) {
    MSG message;
    int steady = 0;
    for (int waited = 0; steady < 50 && waited < 20000; waited += 10, Sleep(10)) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        steady = GetForegroundWindow() == window ? steady + 1 : 0;
    }
    return steady >= 50;
}

// The message loop of an application: keys become characters.
int RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int RunTarget(const wchar_t* output, const wchar_t* title, const wchar_t* windowClass) {
    g_outputPath = output;
    WriteFileAtomically(g_outputPath, "");
    CreateFrontWindow(windowClass, TargetProc, title, 420, 240);
    SetFocus(g_edit);
    return RunMessageLoop();
}

std::wstring g_hostText;
bool g_packetPressed = false;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            g_packetPressed = wParam == VK_PACKET;
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (!std::exchange(g_packetPressed, false)) g_hostText += L'~';
            g_hostText += static_cast<wchar_t>(wParam);
            WriteFileAtomically(g_outputPath, Utf8(g_hostText));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunHost(const wchar_t* output) {
    g_outputPath = output;
    WriteFileAtomically(g_outputPath, "");
    SetFocus(CreateFrontWindow(L"Windows.UI.Core.CoreWindow", HostProc, L"Marksmith modern host", 420, 240));
    return RunMessageLoop();
}

std::atomic<long> g_sinkArrived{0};
std::atomic<long> g_sinkOutOfOrder{0};

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        const long index = g_sinkArrived.load();
        g_sinkOutOfOrder += wParam != static_cast<WPARAM>(index % 2 ? 0x00A9 : 0x2014);
        g_sinkArrived = index + 1;
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunStorm(long total) {
    HWND receptor = marksmith::testing::PublishedReceptor();
    if (!receptor) return 1;

    std::atomic<HWND> sink{nullptr};
    std::atomic<bool> ready{false}, inFront{false};
    std::thread sinkThread([&] {
        HWND window = CreateFrontWindow(L"MarksmithStormSink", SinkProc, L"Marksmith storm sink", 300, 100);
        if (window) {
            SetFocus(window);
            inFront = KeepsTheForeground(window);
        }
        sink = window;
        ready = true;
        if (window) RunMessageLoop();
    });
    while (!ready) Sleep(10);
    if (!inFront) {
        std::printf("the storm's window did not come to the front\n");
        if (sink) PostMessageW(sink, WM_CLOSE, 0, 0);
        sinkThread.join();
        return 2;
    }

    constexpr long kBatch = 2000;
    long unanswered = 0;
    for (long sent = 0; sent < total; sent += kBatch) {
        for (long i = sent; i < sent + kBatch && i < total; ++i)
            PostMessageW(receptor, 0x1400, i % 2 ? 'C' : 0xBD, 1 | ((i % 2 ? 0x2E : 0x0C) << 16));
        // The main program answers between reports, however many wait.
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(receptor, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result)) ++unanswered;
        const long until = std::min(sent + kBatch, total);
        for (int waited = 0; g_sinkArrived < until && waited < 30000; waited += 5) Sleep(5);
    }
    std::printf("arrived=%ld outoforder=%ld unanswered=%ld\n", g_sinkArrived.load(), g_sinkOutOfOrder.load(),
                unanswered);
    PostMessageW(sink, WM_CLOSE, 0, 0);
    sinkThread.join();
    return 0;
}

long g_strangerReports = 0;

LRESULT CALLBACK StrangerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0x1400) {
        ++g_strangerReports;
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunStranger() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = StrangerProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MarksmithStranger";
    RegisterClassW(&windowClass);
    CreateWindowExW(0, windowClass.lpszClassName, L"Marksmith stranger", WS_OVERLAPPEDWINDOW, 100, 100, 200, 100,
                    nullptr, nullptr, windowClass.hInstance, nullptr);
    RunMessageLoop();
    return static_cast<int>(g_strangerReports);
}

int RunHung(const wchar_t* file) {
    HWND window = CreateWindowExW(0, L"STATIC", L"Marksmith hung target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 150,
                                  300, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    if (!KeepsTheForeground(window)) return 2;
    WriteFileAtomically(file, "");
    Sleep(INFINITE);
    return 0;
}

int Broadcast(const wchar_t* name, long count, WPARAM wParam) {
    const UINT message = RegisterWindowMessageW(name);
    for (long i = 0; i < count; ++i)
        SendMessageTimeoutW(HWND_BROADCAST, message, wParam, 133, SMTO_ABORTIFHUNG, 5000, nullptr);
    return 0;
}

int CountWindows(const wchar_t* className) {
    std::pair<std::wstring, int> query{className, 0};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* query = reinterpret_cast<std::pair<std::wstring, int>*>(lParam);
            wchar_t name[256] = {};
            GetClassNameW(window, name, 256);
            if (IsWindowVisible(window) && query->first == name) ++query->second;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    std::printf("%d\n", query.second);
    return 0;
}

int PostReports(long count, const wchar_t* title) {
    HWND receptor = marksmith::testing::PublishedReceptor();
    if (!receptor) return 1;
    // GetWindowTextW, not WM_GETTEXT: that would wait for the hung window.
    wchar_t caption[256] = {};
    GetWindowTextW(GetForegroundWindow(), caption, 256);
    if (!std::wcsstr(caption, title)) return 3;
    for (long i = 0; i < count; ++i) PostMessageW(receptor, 0x1400, 0xBD, 1 | (0x0C << 16));
    return 0;
}

struct Search {
    const wchar_t* Title;
    HWND Found;
};

int PrintText(const wchar_t* title) {
    Search search{title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lParam);
            if (WindowText(window).find(search->Title) == std::wstring::npos) return TRUE;
            search->Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.Found) return 2;
    HWND edit = FindWindowExW(search.Found, nullptr, L"Edit", nullptr);
    if (!edit) return 3;
    const std::string text = Utf8(WindowText(edit));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}

struct WindowQuery {
    std::wstring ClassName;
    std::wstring Title;
    HWND Found = nullptr;
};

HWND FindVisibleWindow(const std::wstring& className, const std::wstring& title) {
    WindowQuery query{className, title};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* query = reinterpret_cast<WindowQuery*>(lParam);
            wchar_t name[256] = {};
            GetClassNameW(window, name, 256);
            if (!IsWindowVisible(window) || query->ClassName != name) return TRUE;
            if (WindowText(window).find(query->Title) == std::wstring::npos) return TRUE;
            query->Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.Found;
}

HWND WaitForVisibleWindow(const std::wstring& className, const std::wstring& title) {
    for (int waited = 0; waited < 20000; waited += 50, Sleep(50))
        if (HWND window = FindVisibleWindow(className, title)) return window;
    return nullptr;
}

int PrintWindow(const wchar_t* className, const wchar_t* title) {
    HWND window = WaitForVisibleWindow(className, title);
    if (!window) return 1;
    RECT rect = {};
    GetWindowRect(window, &rect);
    std::printf("%p %ld %ld %ld %ld\n", static_cast<void*>(window), rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}

int PrintWindowText(const wchar_t* className) {
    HWND window = WaitForVisibleWindow(className, L"");
    if (!window) return 1;
    RECT rect = {};
    GetWindowRect(window, &rect);
    const std::string text = Utf8(WindowText(window));
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    std::fflush(stdout);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}

int PrintClient(const wchar_t* className) {
    HWND window = WaitForVisibleWindow(className, L"");
    if (!window) return 1;
    RECT rect = {};
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}

std::wstring Taken(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return result;
}

const char* RoleName(const VARIANT& role) {
    if (role.vt != VT_I4) return "?";
    switch (role.lVal) {
        case ROLE_SYSTEM_CLIENT: return "client";
        case ROLE_SYSTEM_GROUPING: return "grouping";
        case ROLE_SYSTEM_STATICTEXT: return "text";
        case ROLE_SYSTEM_GRAPHIC: return "graphic";
        case ROLE_SYSTEM_LINK: return "link";
    }
    return "other";
}

void PrintAccessible(HWND window, int depth) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    std::string line = std::string(static_cast<size_t>(depth) * 2, ' ') + "window " + Utf8(className);
    IAccessible* object = nullptr;
    // __uuidof: oleacc's import library gives IID_IAccessible as a stub's address.
    const HRESULT found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&object));
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    if (SUCCEEDED(found) && object) {
        VARIANT role;
        role.vt = VT_EMPTY;
        object->get_accRole(self, &role);
        BSTR name = nullptr;
        object->get_accName(self, &name);
        line += std::string(" ") + RoleName(role) + " \"" + Utf8(Taken(name)) + "\"";
    } else {
        char code[16];
        std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(found));
        line += std::string(" no object ") + code;
    }
    std::printf("%s\n", line.c_str());
    if (object) {
        long count = 0;
        object->get_accChildCount(&count);
        for (long id = 1; id <= count && id < 100; ++id) {
            VARIANT child;
            child.vt = VT_I4;
            child.lVal = id;
            IDispatch* full = nullptr;
            const HRESULT result = object->get_accChild(child, &full);
            if (full) full->Release();
            if (result != S_FALSE) continue;  // a window: it has its own line
            VARIANT role;
            role.vt = VT_EMPTY;
            object->get_accRole(child, &role);
            BSTR name = nullptr, value = nullptr, action = nullptr;
            object->get_accName(child, &name);
            object->get_accValue(child, &value);
            object->get_accDefaultAction(child, &action);
            std::string element = std::string(static_cast<size_t>(depth) * 2 + 2, ' ') + "element " + RoleName(role) +
                                  " \"" + Utf8(Taken(name)) + "\"";
            if (const std::wstring text = Taken(value); !text.empty()) element += " value \"" + Utf8(text) + "\"";
            if (const std::wstring text = Taken(action); !text.empty()) element += " action \"" + Utf8(text) + "\"";
            std::printf("%s\n", element.c_str());
        }
        object->Release();
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) PrintAccessible(child, depth + 1);
}

int PrintAccessibleWindow(const wchar_t* className) {
    HWND window = WaitForVisibleWindow(className, L"");
    if (!window) return 1;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    PrintAccessible(window, 0);
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}

int PrintDpi() {
    HDC screen = GetDC(nullptr);
    std::printf("%d\n", GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    return 0;
}

int PrintOpacity(const wchar_t* className) {
    HWND window = WaitForVisibleWindow(className, L"");
    if (!window) return 1;
    BYTE alpha = 255;
    DWORD flags = 0;
    if ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) &&
        GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && !(flags & LWA_ALPHA))
        alpha = 255;
    std::printf("%d\n", alpha);
    return 0;
}

struct ChildQuery {
    std::wstring Text;
    HWND Found = nullptr;
};

int PrintChild(const wchar_t* className, const wchar_t* text) {
    for (int waited = 0; waited < 20000; waited += 50, Sleep(50)) {
        HWND window = FindVisibleWindow(className, L"");
        if (!window) continue;
        ChildQuery query{text};
        EnumChildWindows(
            window,
            [](HWND child, LPARAM lParam) -> BOOL {
                auto* query = reinterpret_cast<ChildQuery*>(lParam);
                if (!IsWindowVisible(child) || WindowText(child) != query->Text) return TRUE;
                query->Found = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&query));
        if (!query.Found) continue;
        RECT rect = {};
        GetWindowRect(query.Found, &rect);
        std::printf("%p %ld %ld %ld %ld\n", static_cast<void*>(query.Found), rect.left, rect.top, rect.right,
                    rect.bottom);
        return 0;
    }
    return 1;
}

int WaitGone(const wchar_t* className) {
    for (int waited = 0; waited < 20000; waited += 50, Sleep(50))
        if (!FindVisibleWindow(className, L"")) return 0;
    return 1;
}

int PrintForeground() {
    HWND window = GetForegroundWindow();
    wchar_t name[256] = {}, title[256] = {};
    if (window) GetClassNameW(window, name, 256);
    // GetWindowTextW, not WM_GETTEXT: that would wait for a hung window.
    if (window) GetWindowTextW(window, title, 256);
    const std::string line = window ? Utf8(name) + " " + Utf8(title) + "\n" : "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
              nullptr);
    return 0;
}

int WaitUntilNoMutex(const wchar_t* name) {
    for (int waited = 0; waited < 20000; waited += 50, Sleep(50)) {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
        if (!mutex) return 0;
        CloseHandle(mutex);
    }
    return 1;
}

int AnswerMessageBox(const wchar_t* title) {
    HWND box = nullptr;
    for (int waited = 0; waited < 20000 && !box; waited += 50, Sleep(50)) {
        box = FindVisibleWindow(L"#32770", title);
        if (box && WindowText(box) != title) box = nullptr;
    }
    if (!box) return 1;
    const std::string text = Utf8(WindowText(GetDlgItem(box, 0xFFFF)));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}

std::wstring QuoteArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    for (wchar_t c : argument) quoted += c == L'"' ? L"\\\"" : std::wstring(1, c);
    return quoted + L"\"";
}

int RunWithVariables(int argc, wchar_t** argv) {
    int index = 2;
    for (; index < argc && std::wstring(argv[index]) != L"--"; ++index) {
        std::wstring assignment = argv[index];
        const size_t equals = assignment.find(L'=');
        if (equals == std::wstring::npos) return 64;
        SetEnvironmentVariableW(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str());
    }
    if (++index >= argc) return 64;
    std::wstring commandLine;
    for (int i = index; i < argc; ++i) commandLine += (i > index ? L" " : L"") + QuoteArgument(argv[i]);

    // The program ends when the helper does, even when the helper is killed.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // The program ends with the helper; what it starts itself (the hint
    // program) does not belong to the job.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process))
        return 65;
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

int PrintProcesses(const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 1;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, name) != 0) continue;
        std::wstring path(MAX_PATH, L'\0');
        DWORD length = static_cast<DWORD>(path.size());
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process || !QueryFullProcessImageNameW(process, 0, path.data(), &length)) length = 0;
        if (process) CloseHandle(process);
        path.resize(length);
        std::printf("%lu %s\n", entry.th32ProcessID, Utf8(path).c_str());
    }
    CloseHandle(snapshot);
    return 0;
}

int PrintVersion(const wchar_t* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return 1;
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(file, 0, size, data.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) return 1;
    std::printf("%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    // The first translation the resource lists names the block of its strings.
    WORD* translation = nullptr;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < 4)
        return 1;
    for (const wchar_t* name : {L"ProductName", L"ProductVersion"}) {
        wchar_t query[64];
        swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], name);
        wchar_t* value = nullptr;
        if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&value), &length)) return 1;
        std::printf("%s\n", Utf8(value).c_str());
    }
    return 0;
}

int PrintTrayIcons() {
    std::printf("%d\n", marksmith::testing::TrayIcons());
    return 0;
}

int PrintTrayIcon() {
    for (int waited = 0; waited < 20000; waited += 50, Sleep(50)) {
        const HWND icon = marksmith::testing::FindTrayIcons().First;
        RECT rect = {};
        if (!icon || !GetWindowRect(icon, &rect)) continue;
        std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        return 0;
    }
    return 1;
}

int EndSession(LPARAM reason) {
    HWND receptor = marksmith::testing::PublishedReceptor();
    DWORD process = 0;
    if (!receptor || !GetWindowThreadProcessId(receptor, &process)) return 1;
    std::pair<DWORD, std::vector<HWND>> windows{process, {}};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* windows = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(lParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == windows->first) windows->second.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows.second) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, reason, SMTO_ABORTIFHUNG, 5000, &answer);
    }
    for (HWND window : windows.second)
        SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, reason, SMTO_ABORTIFHUNG, 5000, nullptr);
    return 0;
}

int HoldMutex(const wchar_t* name, const wchar_t* file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x0001;;;WD)(A;;0x1F0001;;;WD)",
                                                              SDDL_REVISION_1, &descriptor, nullptr))
        return 1;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    if (!CreateMutexW(&attributes, TRUE, name)) return 1;
    WriteFileAtomically(file, "");
    Sleep(INFINITE);
    return 0;
}

int HoldHotKey(UINT modifiers, UINT vk, const wchar_t* file) {
    if (!RegisterHotKey(nullptr, 1, modifiers, vk)) return 1;
    WriteFileAtomically(file, "");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}


// What Wine's Shell_NotifyIconW sends the tray window in WM_COPYDATA: the
// action in dwData and, first in the data, these fields.
struct NotifyDataStart {
    LONG Window;
    UINT Id;
    UINT Flags;
    UINT CallbackMessage;
};

std::wstring g_oldTrayFile;

LRESULT CALLBACK OldTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!copy || copy->cbData < sizeof(NotifyDataStart)) return FALSE;
    const auto* data = static_cast<const NotifyDataStart*>(copy->lpData);
    switch (copy->dwData) {
        case NIM_ADD:
            if (data->Flags & NIF_MESSAGE)
                WriteFileAtomically(g_oldTrayFile, std::to_string(data->Window) + " " + std::to_string(data->Id) +
                                                       " " + std::to_string(data->CallbackMessage) + "\n");
            return TRUE;
        case NIM_MODIFY:
        case NIM_DELETE:
            return TRUE;
        default:  // NIM_SETVERSION among them
            return FALSE;
    }
}

int RunOldTray(const wchar_t* file) {
    g_oldTrayFile = file;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = OldTrayProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&windowClass);
    // Topmost, as a taskbar is: Wine's shell looks for the first window of
    // the class in the z-order, and the newest topmost one comes first.
    if (!CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1,
                         nullptr, nullptr, windowClass.hInstance, nullptr))
        return 1;
    WriteFileAtomically(file, "");
    return RunMessageLoop();
}

int SendOldClick(HWND window, UINT id, UINT message, const std::wstring& what) {
    std::vector<UINT> events;
    if (what == L"right" || what == L"right-other")
        events = {WM_RBUTTONDOWN, WM_RBUTTONUP};
    else if (what == L"double")
        events = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    else
        return 64;
    if (what == L"right-other") ++id;
    for (UINT event : events)
        if (!SendNotifyMessageW(window, message, id, event)) return 1;
    return 0;
}
// The text with each \uXXXX replaced by that UTF-16 unit.
std::wstring Unescaped(const wchar_t* text) {
    std::wstring result;
    for (const wchar_t* p = text; *p; ++p) {
        if (p[0] == L'\\' && p[1] == L'u' && std::wcslen(p) >= 6) {
            result += static_cast<wchar_t>(std::wcstoul(std::wstring(p + 2, 4).c_str(), nullptr, 16));
            p += 5;
        } else {
            result += *p;
        }
    }
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The mark that tells the tests this start reached main (see run_helper).
    if (const wchar_t* mark = _wgetenv(L"MARKSMITH_TEST_STARTED"))
        CloseHandle(CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"target" && argc > 2)
        return RunTarget(argv[2], argc > 3 ? argv[3] : L"Marksmith typing target",
                         argc > 4 ? argv[4] : L"MarksmithTypingTarget");
    if (command == L"text" && argc > 2) return PrintText(argv[2]);
    if (command == L"host" && argc > 2) return RunHost(argv[2]);
    if (command == L"wait-receptor") return marksmith::testing::WaitForReceptor() ? 0 : 1;
    if (command == L"receptor") return marksmith::testing::ReceptorAnswers() ? 0 : 1;
    if (command == L"window" && argc > 2) return PrintWindow(argv[2], argc > 3 ? argv[3] : L"");
    if (command == L"message-box" && argc > 2) return AnswerMessageBox(argv[2]);
    if (command == L"run") return RunWithVariables(argc, argv);
    if (command == L"storm" && argc > 2) return RunStorm(std::wcstol(argv[2], nullptr, 10));
    if (command == L"hang" && argc > 2) return RunHung(argv[2]);
    if (command == L"stranger") return RunStranger();
    if (command == L"reports" && argc > 3) return PostReports(std::wcstol(argv[2], nullptr, 10), argv[3]);
    if (command == L"child" && argc > 3) return PrintChild(argv[2], argv[3]);
    if (command == L"gone" && argc > 2) return WaitGone(argv[2]);
    if (command == L"opacity" && argc > 2) return PrintOpacity(argv[2]);
    if (command == L"foreground") return PrintForeground();
    if (command == L"old-tray" && argc > 2) return RunOldTray(argv[2]);
    if (command == L"old-click" && argc > 5)
        return SendOldClick(reinterpret_cast<HWND>(static_cast<intptr_t>(std::wcstol(argv[2], nullptr, 10))),
                            std::wcstoul(argv[3], nullptr, 10), std::wcstoul(argv[4], nullptr, 10), argv[5]);
    if (command == L"no-mutex" && argc > 2) return WaitUntilNoMutex(argv[2]);
    if (command == L"processes" && argc > 2) return PrintProcesses(argv[2]);
    if (command == L"version" && argc > 2) return PrintVersion(argv[2]);
    if (command == L"broadcast" && argc > 4)
        return Broadcast(argv[2], std::wcstol(argv[3], nullptr, 10), std::wcstoul(argv[4], nullptr, 10));
    if (command == L"count" && argc > 2) return CountWindows(argv[2]);
    if (command == L"tray-icons") return PrintTrayIcons();
    if (command == L"tray-icon") return PrintTrayIcon();
    if (command == L"client" && argc > 2) return PrintClient(argv[2]);
    if (command == L"window-text" && argc > 2) return PrintWindowText(argv[2]);
    if (command == L"dpi") return PrintDpi();
    if (command == L"accessible" && argc > 2) return PrintAccessibleWindow(argv[2]);
    if (command == L"end-session" && argc > 2) return EndSession(std::wcstol(argv[2], nullptr, 10));
    if (command == L"hold-mutex" && argc > 3) return HoldMutex(argv[2], argv[3]);
    if (command == L"hold-hot-key" && argc > 4)
        return HoldHotKey(std::wcstoul(argv[2], nullptr, 10), std::wcstoul(argv[3], nullptr, 10), argv[4]);
    if (command == L"write-profile" && argc > 5)
        return WritePrivateProfileStringW(Unescaped(argv[2]).c_str(), Unescaped(argv[3]).c_str(),
                                          Unescaped(argv[4]).c_str(), argv[5])
                   ? 0
                   : 1;
    std::fputs("usage: helper target FILE [TITLE [CLASS]] | text TITLE | wait-receptor | receptor | window CLASS [TITLE] | "
               "host FILE | storm N | hang FILE | stranger | reports N TITLE | child CLASS TEXT | gone CLASS | opacity CLASS | "
               "foreground | old-tray FILE | old-click WINDOW ID MESSAGE right|double|right-other | no-mutex NAME | processes NAME | version FILE | broadcast NAME N WPARAM | count CLASS | "
               "message-box TITLE | tray-icons | tray-icon | client CLASS | dpi | end-session REASON | hold-mutex NAME FILE | "
               "hold-hot-key MODIFIERS VK FILE | accessible CLASS | write-profile SECTION KEY VALUE FILE | "
               "run NAME=VALUE... -- PROGRAM [ARG...]\n",
               stderr);
    return 64;
}
