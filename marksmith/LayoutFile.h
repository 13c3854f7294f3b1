// The user's layout file in the main program, its only reader: the layout in
// force, the look at layout.txt that re-reads it when its size or last-write
// time has changed, and what a balloon says about it.
#pragma once

#include "core/KeySnare.h"
#include "core/LayoutTable.h"

#include <windows.h>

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

class LayoutFileWatcher {
public:
    struct Outcome {
        bool Changed = false;  // the layout in force is another now
        std::wstring Balloon;  // what to tell the user; empty: nothing new
    };

    // Looks at the file and reads it if it is new, changed or gone; sets
    // the layout in force. Never writes the file.
    Outcome Look(const std::wstring& path);

private:
    struct Stamp {
        bool Exists = false;
        ULONGLONG Size = 0;
        FILETIME LastWrite = {};
        bool operator==(const Stamp& other) const {
            return Exists == other.Exists && Size == other.Size &&
                   CompareFileTime(&LastWrite, &other.LastWrite) == 0;
        }
    };
    Outcome Tell(std::wstring text, bool changed);

    bool looked_ = false;
    Stamp seen_;
    int failedOpens_ = 0;
    std::wstring told_;  // the last text told, so the same content is told once
};

// Creates layout.txt with a commented header when it is missing (the
// built-in layout stays in force) and opens it in the user's text editor.
void EditLayoutFile(HWND owner);

}  // namespace marksmith
