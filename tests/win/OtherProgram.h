// Another program in a process of its own: the end-to-end tests' helper
// (tests/e2e/Helper.cpp) running one of its commands.
#pragma once

#include <windows.h>

#include <string>

namespace marksmith::testing {

class OtherProgram {
public:
    // Starts the helper with these arguments and waits (20 s at most) for its
    // top-level window of that class and title; Window() is null without one.
    OtherProgram(const std::wstring& arguments, const wchar_t* windowClass, const std::wstring& title);
    ~OtherProgram();  // ends it, if it still runs
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    HWND Window() const { return window_; }
    DWORD ThreadId() const { return GetWindowThreadProcessId(window_, nullptr); }

    // Closes its window and waits (10 s at most) for its end: its exit code,
    // STILL_ACTIVE if it runs on.
    DWORD Close();

private:
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

// Runs the helper with these arguments to its end (60 s at most) while this
// thread handles its messages, so that the helper may send messages to this
// thread's windows; its output is dropped. Its exit code, STILL_ACTIVE if it
// did not end.
DWORD RunHelper(const std::wstring& arguments);

// The helper's typing target titled `title`, which writes its text to
// `output` as UTF-8 at each change.
inline OtherProgram TypingTarget(const std::wstring& title, const std::wstring& output) {
    return OtherProgram(L"target \"" + output + L"\" \"" + title + L"\"", L"MarksmithTypingTarget", title);
}

// What the thread of the program's window has: its focus, its caret.
GUITHREADINFO GuiStateOf(const OtherProgram& program);

// Makes a typing target the foreground window, settled once its edit box
// has the focus the frame passes on to it; returns the edit box.
HWND BringTypingTargetToFront(const OtherProgram& target);

}  // namespace marksmith::testing
