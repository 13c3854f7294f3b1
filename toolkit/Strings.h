// Conversions at the edge between the ANSI and the UTF-16 Windows functions.
#pragma once

#include <string>
#include <string_view>

namespace tk {

std::wstring Widen(std::string_view text, unsigned codePage = 0);  // 0: the ANSI code page

// The folder of a module's file, ending in a backslash (ANSI).
std::string ModuleFolder(void* module = nullptr);

}  // namespace tk
