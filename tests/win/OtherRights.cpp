#include "OtherRights.h"

#include <sddl.h>

#include <string>

namespace marksmith::testing {

tk::UniqueHandle MutexOfOtherRights(const wchar_t* name) {
    // Everyone may wait on it; nobody may change it.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x0001;;;WD)(A;;0x1F0001;;;WD)",
                                                              SDDL_REVISION_1, &descriptor, nullptr))
        return {};
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    tk::UniqueHandle mutex(CreateMutexW(&attributes, TRUE, name));
    LocalFree(descriptor);
    return mutex;
}

HWND WaitForDialogOf(DWORD threadId, int milliseconds) {
    HWND dialog = nullptr;
    for (int waited = 0; waited < milliseconds && !dialog; waited += 25) {
        EnumThreadWindows(
            threadId,
            [](HWND window, LPARAM found) -> BOOL {
                wchar_t className[16] = {};
                GetClassNameW(window, className, 16);
                if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) Sleep(25);
    }
    return dialog;
}

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

}  // namespace marksmith::testing
