// One move-only owner for every kind of Windows handle, so that no release
// call is scattered through the code and the release order is written once.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace tk {

template <typename T, auto Close>
class Unique {
public:
    Unique() = default;
    explicit Unique(T handle) : handle_(handle) {}
    ~Unique() { Reset(); }

    Unique(Unique&& other) noexcept : handle_(other.Release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;

    T Get() const { return handle_; }
    explicit operator bool() const { return handle_ != T{}; }

    T Release() { return std::exchange(handle_, T{}); }
    void Reset(T handle = T{}) {
        if (handle_ != T{}) Close(handle_);
        handle_ = handle;
    }

private:
    T handle_{};
};

inline void CloseViewOf(void* view) { UnmapViewOfFile(view); }
inline void DeleteGdiObject(HGDIOBJ object) { DeleteObject(object); }

using UniqueHandle = Unique<HANDLE, CloseHandle>;
using UniqueModule = Unique<HMODULE, FreeLibrary>;
using UniqueView = Unique<void*, CloseViewOf>;
using UniqueHook = Unique<HHOOK, UnhookWindowsHookEx>;
using UniqueIcon = Unique<HICON, DestroyIcon>;
using UniqueMenu = Unique<HMENU, DestroyMenu>;
using UniqueImageList = Unique<HIMAGELIST, ImageList_Destroy>;
using UniqueGdiObject = Unique<HGDIOBJ, DeleteGdiObject>;

// CreateFile reports failure as INVALID_HANDLE_VALUE, not as null.
inline UniqueHandle OwnFile(HANDLE file) {
    return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace tk
