// The application object: the title its error boxes carry, the forms it
// knows (the first one created is the main form), the message loop, and the
// one place where an exception becomes an error box.
#pragma once

#include "Error.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tk {

class Form;

// System DLLs loaded by name (the delay loads of the shell and of the common
// controls among them) are then looked for in System32 only, never in the
// program's own folder, where a planted DLL may lie when the program is run
// from a Downloads folder. Call first thing, before any window exists.
void RestrictDllSearchToSystem();

class Application {
public:
    static Application& Instance();

    void SetTitle(std::wstring title) { title_ = std::move(title); }
    const std::wstring& Title() const { return title_; }

    // Forms register themselves as they are created.
    void AddForm(Form* form);
    void RemoveForm(Form* form);
    Form* MainForm() const { return mainForm_; }

    // Whether Run shows the main form before the loop starts.
    bool ShowMainForm = true;
    // The background of the program's hints.
    COLORREF HintColor = GetSysColor(COLOR_INFOBK);

    // What the error box says of an exception that is no std::exception.
    void SetUnknownErrorText(std::wstring text) { unknownError_ = std::move(text); }

    // Shows the message (UTF-8) with a full stop appended, captioned with the title.
    void HandleException(const std::exception& error) noexcept;
    // Runs one step (a creation or destruction handler); an exception that
    // escapes it is shown in the error box and the program runs on.
    void Guard(const std::function<void()>& step) noexcept;

    // Handles the loops of this thread wait on beside messages: the main
    // loop and a modal form's. `signalled` runs on this thread each time the
    // handle is found signalled, so it must leave the handle unsignalled or
    // unwatch it. Up to MAXIMUM_WAIT_OBJECTS - 1 handles; false beyond.
    bool WatchHandle(HANDLE handle, std::function<void()> signalled);
    void UnwatchHandle(HANDLE handle);
    // Waits up to `milliseconds` for a message or a watched handle, running
    // the actions of the handles found signalled; true when a message waits.
    bool Wait(DWORD milliseconds);
    // Runs the action of one watched handle that is signalled now, if any.
    bool AnswerSignalled();
    // The next message, waiting for it; false for WM_QUIT, left in `message`.
    bool NextMessage(MSG& message);

    // Runs the message loop until Terminate.
    int Run();
    void Terminate() { PostQuitMessage(0); }

    // Handles one message for the loop: dialog keys (Tab, Enter, Escape) go
    // to the active form, everything else is dispatched.
    void ProcessMessage(MSG& message);

private:
    DWORD WatchedHandles(HANDLE* handles) const;
    bool Answer(DWORD result, const HANDLE* handles, DWORD count);

    std::wstring title_;
    std::wstring unknownError_ = L"Unknown error";
    Form* mainForm_ = nullptr;
    std::vector<Form*> forms_;
    std::vector<std::pair<HANDLE, std::function<void()>>> watched_;
};

}  // namespace tk
