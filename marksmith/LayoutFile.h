// The user's layout file in the main program, its only reader: the layout in
// force, the read of layout.txt that says what is new in it, and what a
// balloon says about it.
#pragma once

#include "core/KeySnare.h"
#include "core/Language.h"
#include "core/LayoutTable.h"

#include <windows.h>

#include <optional>
#include <string>

namespace marksmith {

// The layout the typing follows; the built-in one until a file changes it.
// Main program's user-interface thread only.
const LayoutTable& LayoutInForce();
void SetLayoutInForce(const LayoutTable& layout);
// The keys and Shift states layout.txt names, which stay Marksmith's
// whatever the keyboard layout gives them with AltGr; none without a file.
const LayoutKeys& NamedKeysInForce();
void SetNamedKeysInForce(const LayoutKeys& named);

// The path of layout.txt: in the settings folder, beside marksmith.ini.
std::wstring LayoutFilePath();

// CreateFileW as the reader opens the file; tests replace it to fail as a
// file that is denied to us or on a share out of reach does (Wine lets root
// read any file).
using OpenFileFunction = HANDLE(WINAPI*)(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                         DWORD disposition, DWORD flags, HANDLE templateFile);
extern OpenFileFunction OpenLayoutFileCall;

// What one read of the file brings: a layout to put in force (none: the one
// in force stays), something to tell, and whether to read again soon.
struct LayoutReading {
    std::optional<LayoutTable> Layout;
    LayoutKeys Named;  // the keys the file names, with Layout
    std::wstring Balloon;  // empty: nothing new to tell
    bool ReadAgain = false;
};

// Reads layout.txt and says what is new; owned by one thread at a time
// (the layout file's own thread), it touches nothing of the user interface.
class LayoutFileReader {
public:
    // Failed reads in a row before one is told: the retries in between are
    // the editor's moment of holding the file while it saves.
    static constexpr int kFailuresBeforeTelling = 4;

    explicit LayoutFileReader(Language language) : language_(language) {}

    // Only "file not found" and "path not found" mean the file is gone (the
    // built-in layout); any other failure keeps the layout in force, is told
    // once it persists and asks to be read again. The bytes are compared with
    // the last ones read, so a save that changes neither size nor time (a
    // FAT volume's two-second times) is seen, and one that changes nothing
    // brings nothing. Never writes the file.
    LayoutReading Read(const std::wstring& path);

private:
    LayoutReading Tell(std::wstring text, std::optional<LayoutTable> layout, LayoutKeys named = {});

    Language language_;
    bool read_ = false;  // the first read always brings a layout
    bool gone_ = false;
    std::string bytes_;  // the last bytes read
    int failures_ = 0;
    std::wstring told_;  // the last text told about the content, so the same is told once
};

// Creates layout.txt with a commented header when it is missing (the
// built-in layout stays in force) and opens it in the user's text editor.
void EditLayoutFile(HWND owner);

}  // namespace marksmith
