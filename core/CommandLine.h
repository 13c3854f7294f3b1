// What the programs read from their command line: only the request to end a
// running instance.
#pragma once

#include <string_view>

namespace marksmith {

// "closeall" anywhere in the command line, the program's path included, in
// lower case: with a slash, a dash or nothing before it.
constexpr bool HasCloseAllRequest(std::wstring_view commandLine) {
    return commandLine.find(L"closeall") != std::wstring_view::npos;
}

}  // namespace marksmith
