// The application object: the title its error boxes carry, the message loop,
// and the one place where an exception becomes an error box.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace tk {

class Application {
public:
    static Application& Instance();

    void SetTitle(std::wstring title) { title_ = std::move(title); }
    const std::wstring& Title() const { return title_; }

    // Shows the message with a full stop appended, captioned with the title.
    void HandleException(const std::exception& error) noexcept;

    // Runs the message loop until Terminate.
    int Run();
    void Terminate() { PostQuitMessage(0); }

private:
    std::wstring title_;
};

}  // namespace tk
