// How a start finds the running instance of a program: by its named mutex,
// which the instance holds for its whole run.
#pragma once

#include <windows.h>

namespace marksmith {

enum class RunningInstance {
    None,
    // Runs with our own rights: our messages reach it.
    Reachable,
    // Runs with other rights (started as administrator, say): Windows keeps
    // our messages from it, so a second start can neither tell it nor close it.
    OutOfReach,
};

// Opened for waiting only, which also an instance of other rights usually
// grants; whether full access is granted tells the two kinds apart.
RunningInstance FindRunningInstance(const wchar_t* mutexName);

// What a failed creation of the mutex says about the instance that made it since we looked.
RunningInstance InstanceBehindFailedCreation(DWORD error);

}  // namespace marksmith
