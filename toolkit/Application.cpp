#include "Application.h"

#include "Form.h"
#include "Strings.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

// The C++ runtime's own reaction to an exception that nothing catches prints
// the exception's demangled type on a console that these programs do not
// have; its demangler and printf machinery were a tenth of each program.
// Ending at once is all the user would see anyway.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The library's own errors (a container grown past its size limit, a position
// past a string's end) are thrown here as tk::Error, with the library's message
// for the error box. The library's versions throw its standard exceptions,
// which would bring in the old-ABI string implementation those keep their
// message in, and the new one beside it: a sixth of each program.
namespace std {

namespace {
[[noreturn]] void ThrowError(const char* message) { throw tk::Error(message); }
}  // namespace

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* message) { ThrowError(message); }
void __throw_domain_error(const char* message) { ThrowError(message); }
void __throw_invalid_argument(const char* message) { ThrowError(message); }
void __throw_length_error(const char* message) { ThrowError(message); }
void __throw_out_of_range(const char* message) { ThrowError(message); }
void __throw_runtime_error(const char* message) { ThrowError(message); }
void __throw_range_error(const char* message) { ThrowError(message); }
void __throw_overflow_error(const char* message) { ThrowError(message); }
void __throw_underflow_error(const char* message) { ThrowError(message); }

// The library's formats hold only %s, %zu and %%.
void __throw_out_of_range_fmt(const char* format, ...) {
    std::string message;
    va_list arguments;
    va_start(arguments, format);
    for (const char* c = format; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            message += va_arg(arguments, const char*);
            ++c;
        } else if (c[0] == '%' && c[1] == 'z' && c[2] == 'u') {
            message += std::to_string(va_arg(arguments, size_t));
            c += 2;
        } else if (c[0] == '%' && c[1] == '%') {
            message += '%';
            ++c;
        } else {
            message += *c;
        }
    }
    va_end(arguments);
    throw tk::Error(std::move(message));
}

}  // namespace std

// A function's static is initialised under the runtime's guard functions,
// whose version for POSIX threads brought that library's condition variables
// along. These keep the same promise with Windows' own slim lock: the first
// thread to reach the static initialises it, another waits until that has
// finished (or thrown, when it tries itself), and a static done is never
// waited for. The guard's first byte says done, as the compiler's inline test
// reads it; the second says that a thread is initialising it.
namespace {
SRWLOCK g_guardLock = SRWLOCK_INIT;
CONDITION_VARIABLE g_guardDone = CONDITION_VARIABLE_INIT;

unsigned char* GuardBytes(__cxxabiv1::__guard* guard) { return reinterpret_cast<unsigned char*>(guard); }
}  // namespace

namespace __cxxabiv1 {

extern "C" int __cxa_guard_acquire(__guard* guard) {
    unsigned char* bytes = GuardBytes(guard);
    if (__atomic_load_n(&bytes[0], __ATOMIC_ACQUIRE)) return 0;
    AcquireSRWLockExclusive(&g_guardLock);
    while (!bytes[0] && bytes[1]) SleepConditionVariableSRW(&g_guardDone, &g_guardLock, INFINITE, 0);
    const bool initialise = !bytes[0];
    if (initialise) bytes[1] = 1;
    ReleaseSRWLockExclusive(&g_guardLock);
    return initialise;
}

extern "C" void __cxa_guard_release(__guard* guard) noexcept {
    unsigned char* bytes = GuardBytes(guard);
    AcquireSRWLockExclusive(&g_guardLock);
    bytes[1] = 0;
    __atomic_store_n(&bytes[0], 1, __ATOMIC_RELEASE);
    ReleaseSRWLockExclusive(&g_guardLock);
    WakeAllConditionVariable(&g_guardDone);
}

extern "C" void __cxa_guard_abort(__guard* guard) noexcept {
    AcquireSRWLockExclusive(&g_guardLock);
    GuardBytes(guard)[1] = 0;
    ReleaseSRWLockExclusive(&g_guardLock);
    WakeAllConditionVariable(&g_guardDone);
}

}  // namespace __cxxabiv1

// MinGW's compiler emulates a thread_local variable (ours, and the runtime's
// record of the exceptions each thread is handling): the variable lies
// wherever __emutls_get_address says for the calling thread. The runtime's
// version keeps them through the POSIX threads library, which was 25 KB of
// each program; this one keeps each thread's variables in one fiber-local
// slot, whose callback frees them when the thread ends. Like the runtime's,
// it ends the program when memory runs out, which no caller could handle.
namespace {

// The compiler's record of one thread_local variable, laid out as libgcc's.
struct EmulatedTls {
    std::size_t Size;
    std::size_t Align;
    std::size_t Index;  // numbered from 1 at its first use in any thread; 0 before
    const void* Initial;  // its first bytes, or null for zeros
};

DWORD g_variablesSlot = FLS_OUT_OF_INDEXES;
std::size_t g_variablesNumbered = 0;

// A thread's variables: [0] how many blocks follow, then each variable's
// block (null until the thread first uses it), the variable aligned inside.
void WINAPI FreeThreadVariables(void* data) {
    auto** variables = static_cast<void**>(data);
    if (!variables) return;
    const auto count = reinterpret_cast<std::size_t>(variables[0]);
    for (std::size_t i = 1; i <= count; ++i) std::free(variables[i]);
    std::free(variables);
}

DWORD VariablesSlot() {
    DWORD slot = __atomic_load_n(&g_variablesSlot, __ATOMIC_ACQUIRE);
    if (slot != FLS_OUT_OF_INDEXES) return slot;
    const DWORD made = FlsAlloc(FreeThreadVariables);
    if (made == FLS_OUT_OF_INDEXES) std::abort();
    if (__atomic_compare_exchange_n(&g_variablesSlot, &slot, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return made;
    FlsFree(made);  // another thread's slot came first
    return slot;
}

void* Aligned(void* block, std::size_t align) {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    return reinterpret_cast<void*>((at + align - 1) & ~(align - 1));
}

}  // namespace

extern "C" void* __emutls_get_address(EmulatedTls* variable) {
    std::size_t index = __atomic_load_n(&variable->Index, __ATOMIC_ACQUIRE);
    if (!index) {
        const std::size_t numbered = __atomic_add_fetch(&g_variablesNumbered, 1, __ATOMIC_RELAXED);
        if (__atomic_compare_exchange_n(&variable->Index, &index, numbered, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            index = numbered;  // else index holds the number another thread gave it first
    }
    const DWORD slot = VariablesSlot();
    auto** variables = static_cast<void**>(FlsGetValue(slot));
    const std::size_t count = variables ? reinterpret_cast<std::size_t>(variables[0]) : 0;
    if (index > count) {
        const std::size_t grown = index + 4;
        variables = static_cast<void**>(std::realloc(variables, (grown + 1) * sizeof(void*)));
        if (!variables) std::abort();
        for (std::size_t i = count + 1; i <= grown; ++i) variables[i] = nullptr;
        variables[0] = reinterpret_cast<void*>(grown);
        if (!FlsSetValue(slot, variables)) std::abort();
    }
    const std::size_t align = variable->Align ? variable->Align : 1;
    if (!variables[index]) {
        void* block = std::malloc(variable->Size + align - 1);
        if (!block) std::abort();
        void* at = Aligned(block, align);
        if (variable->Initial)
            std::memcpy(at, variable->Initial, variable->Size);
        else
            std::memset(at, 0, variable->Size);
        variables[index] = block;
    }
    return Aligned(variables[index], align);
}

namespace tk {

void RestrictDllSearchToSystem() {
    // Looked up, not linked: Windows 7 has it only with an update.
    using Function = BOOL(WINAPI*)(DWORD);
    auto restrict = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (restrict) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

Application& Application::Instance() {
    static Application application;
    return application;
}

void Application::AddForm(Form* form) {
    if (!mainForm_) mainForm_ = form;
    forms_.push_back(form);
}

void Application::RemoveForm(Form* form) {
    std::erase(forms_, form);
    if (mainForm_ == form) mainForm_ = nullptr;
}

void Application::HandleException(const std::exception& error) noexcept {
    try {
        std::wstring text = Widen(error.what(), CP_UTF8) + L".";
        MessageBoxW(nullptr, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
    }
}

void Application::Guard(const std::function<void()>& step) noexcept {
    try {
        step();
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(Error(Narrow(unknownError_)));
    }
}

void Application::ProcessMessage(MSG& message) {
    HWND active = GetActiveWindow();
    const auto form = std::find_if(forms_.begin(), forms_.end(), [&](const Form* form) {
        return form->Handle() == active && form->DialogKeys;
    });
    if (form != forms_.end() && ((*form)->HandleTabKey(message) || IsDialogMessageW(active, &message))) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool Application::WatchHandle(HANDLE handle, std::function<void()> signalled) {
    UnwatchHandle(handle);
    if (!handle || watched_.size() >= MAXIMUM_WAIT_OBJECTS - 1) return false;
    watched_.emplace_back(handle, std::move(signalled));
    return true;
}

void Application::UnwatchHandle(HANDLE handle) {
    std::erase_if(watched_, [&](const auto& entry) { return entry.first == handle; });
}

bool Application::Wait(DWORD milliseconds) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    const DWORD count = WatchedHandles(handles);
    const DWORD result = MsgWaitForMultipleObjectsEx(count, handles, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0 + count) return true;
    Answer(result, handles, count);
    return false;
}

bool Application::AnswerSignalled() {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    const DWORD count = WatchedHandles(handles);
    return count > 0 && Answer(WaitForMultipleObjects(count, handles, FALSE, 0), handles, count);
}

DWORD Application::WatchedHandles(HANDLE* handles) const {
    const DWORD count = static_cast<DWORD>(watched_.size());
    for (DWORD i = 0; i < count; ++i) handles[i] = watched_[i].first;
    return count;
}

bool Application::Answer(DWORD result, const HANDLE* handles, DWORD count) {
    if (result == WAIT_FAILED) {
        // A handle closed while watched would fail every wait from now on:
        // dropped, so that the loop waits again rather than spins. Found by
        // asking about the handle, not by waiting on it, which would take the
        // signal of an auto-reset one that is fine.
        std::erase_if(watched_, [](const auto& entry) {
            DWORD flags = 0;
            return !GetHandleInformation(entry.first, &flags);
        });
        return false;
    }
    if (result >= WAIT_OBJECT_0 + count) return false;
    // The action may watch or unwatch handles, this one among them.
    const HANDLE handle = handles[result - WAIT_OBJECT_0];
    const auto entry = std::find_if(watched_.begin(), watched_.end(), [&](const auto& e) { return e.first == handle; });
    if (entry == watched_.end()) return false;
    const std::function<void()> action = entry->second;
    Guard(action);
    return true;
}

bool Application::NextMessage(MSG& message) {
    while (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) Wait(INFINITE);
    return message.message != WM_QUIT;
}

int Application::Run() {
    if (ShowMainForm && mainForm_) mainForm_->Show();
    MSG message;
    while (NextMessage(message)) ProcessMessage(message);
    return static_cast<int>(message.wParam);
}

}  // namespace tk
