// Conversions at the edge between 8-bit text and the UTF-16 Windows functions.
// Every file-system path is UTF-16: an ANSI path loses the characters that the
// system's code page lacks (a Cyrillic user name on a Western Windows).
#pragma once

#include <string>
#include <string_view>

namespace tk {

std::wstring Widen(std::string_view text, unsigned codePage = 0);  // 0: the ANSI code page
std::string Narrow(std::wstring_view text, unsigned codePage = 65001);  // 65001: UTF-8

// The full path of a module's file (null: the program's).
std::wstring ModulePath(void* module = nullptr);
// The folder of a module's file, ending in a backslash.
std::wstring ModuleFolder(void* module = nullptr);

}  // namespace tk
