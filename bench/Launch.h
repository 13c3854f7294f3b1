// Starts a program of the benchmarks' choosing by its full path.
#pragma once

#include <windows.h>

#include <string>

namespace bench {

// arguments: appended as they are, after the quoted path (start with a space).
inline bool Launch(const std::wstring& path, const std::wstring& arguments, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + path + L"\"" + arguments;
    return CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process) != FALSE;
}

}  // namespace bench
