#include "Application.h"

#include "Form.h"
#include "Strings.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

// The C++ runtime's own reaction to an exception that nothing catches prints
// the exception's demangled type on a console that these programs do not
// have; its demangler and printf machinery were a tenth of each program.
// Ending at once is all the user would see anyway.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace tk {

void RestrictDllSearchToSystem() {
    // Looked up, not linked: Windows 7 has it only with an update.
    using Function = BOOL(WINAPI*)(DWORD);
    auto restrict = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (restrict) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

Application& Application::Instance() {
    static Application application;
    return application;
}

void Application::AddForm(Form* form) {
    if (!mainForm_) mainForm_ = form;
    forms_.push_back(form);
}

void Application::RemoveForm(Form* form) {
    std::erase(forms_, form);
    if (mainForm_ == form) mainForm_ = nullptr;
}

void Application::HandleException(const std::exception& error) noexcept {
    try {
        std::wstring text = Widen(error.what(), CP_UTF8) + L".";
        MessageBoxW(nullptr, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
    }
}

void Application::Guard(const std::function<void()>& step) noexcept {
    try {
        step();
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(std::runtime_error(Narrow(unknownError_)));
    }
}

void Application::ProcessMessage(MSG& message) {
    HWND active = GetActiveWindow();
    const auto form = std::find_if(forms_.begin(), forms_.end(), [&](const Form* form) {
        return form->Handle() == active && form->DialogKeys;
    });
    if (form != forms_.end() && ((*form)->HandleTabKey(message) || IsDialogMessageW(active, &message))) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int Application::Run() {
    if (ShowMainForm && mainForm_) mainForm_->Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) ProcessMessage(message);
    return static_cast<int>(message.wParam);
}

}  // namespace tk
