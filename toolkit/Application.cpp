#include "Application.h"

#include "Strings.h"

namespace tk {

Application& Application::Instance() {
    static Application application;
    return application;
}

void Application::HandleException(const std::exception& error) noexcept {
    try {
        std::wstring text = Widen(error.what()) + L".";
        MessageBoxW(nullptr, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
    }
}

int Application::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace tk
