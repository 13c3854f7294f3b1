// System libraries that the programs load at run time, and their functions:
// those newer than the oldest Windows the programs run on, and those whose
// DLL is no KnownDLL (a static import of such a DLL is looked for in the
// program's own folder first, where a planted copy may lie).
#pragma once

#include "Handle.h"

namespace tk {

// Loads a DLL of the system folder by its name, never one from anywhere else.
UniqueModule LoadSystemLibrary(const wchar_t* name);

// A function of a loaded module, or null when the module or the function is missing.
template <typename Function>
Function ProcAddress(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace tk
