#include "SingleInstance.h"

#include "toolkit/Handle.h"

namespace marksmith {

RunningInstance FindRunningInstance(const wchar_t* mutexName) {
    tk::UniqueHandle waitable(OpenMutexW(SYNCHRONIZE, FALSE, mutexName));
    // Any failure but "not found" means that something holds the name.
    if (!waitable) return GetLastError() == ERROR_FILE_NOT_FOUND ? RunningInstance::None : RunningInstance::OutOfReach;
    tk::UniqueHandle full(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, mutexName));
    return full ? RunningInstance::Reachable : RunningInstance::OutOfReach;
}

RunningInstance InstanceBehindFailedCreation(DWORD error) {
    switch (error) {
        case ERROR_ALREADY_EXISTS: return RunningInstance::Reachable;
        case ERROR_ACCESS_DENIED: return RunningInstance::OutOfReach;
        default: return RunningInstance::None;
    }
}

}  // namespace marksmith
