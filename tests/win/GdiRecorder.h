// Notes every GDI object the test program's own code creates while a
// recorder lives, so a test can look at each after its owner is gone. The
// program's import table is rewritten for that time: the calls of the
// production code linked into it pass through here, those inside system DLLs
// (the image lists' own bitmaps) do not.
#pragma once

#include <windows.h>

#include <vector>

namespace marksmith::testing {

// The import table slot through which the module calls function of dll; null
// if it does not import it.
void** ImportSlot(HMODULE module, const char* dll, const char* function);

class GdiRecorder {
public:
    GdiRecorder();
    ~GdiRecorder();
    GdiRecorder(const GdiRecorder&) = delete;
    GdiRecorder& operator=(const GdiRecorder&) = delete;

    // Whether any creating function was found in the import table (a
    // function the program does not import, its code cannot call).
    bool Installed() const { return installed_; }
    // Every object created so far, in order.
    const std::vector<HGDIOBJ>& Created() const { return created_; }
    // Those GetObjectType still knows.
    std::vector<HGDIOBJ> Alive() const;

    // Called by the replacements.
    void Note(HGDIOBJ object) {
        if (object) created_.push_back(object);
    }

private:
    bool installed_ = false;
    std::vector<HGDIOBJ> created_;
};

}  // namespace marksmith::testing
