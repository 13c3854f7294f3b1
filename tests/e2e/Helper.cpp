// A small Windows program the end-to-end tests drive:
//   helper target FILE      a window with an edit box; every change of its text
//                           is written to FILE as UTF-8
//   helper text TITLE       prints, as UTF-8, the text of the first edit box of
//                           the top-level window whose title contains TITLE
//   helper wait-receptor    waits (at most 20 s) until the main program has
//                           published its window and runs its message loop
#include "tests/e2e/ReceptorProbe.h"

#include <windows.h>

#include <cstdio>
#include <string>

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
    MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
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

int RunTarget(const wchar_t* output) {
    g_outputPath = output;
    WriteFileAtomically(g_outputPath, "");
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MarksmithTypingTarget";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Marksmith typing target",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 420, 240, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    SetForegroundWindow(window);
    SetFocus(g_edit);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"target" && argc > 2) return RunTarget(argv[2]);
    if (command == L"text" && argc > 2) return PrintText(argv[2]);
    if (command == L"wait-receptor") return marksmith::testing::WaitForReceptor() ? 0 : 1;
    std::fputs("usage: helper target FILE | text TITLE | wait-receptor\n", stderr);
    return 64;
}
