/*
 * Finds import table entries by DLL and function name and, while a GdiRecorder lives, points those
 * of ten object-creating functions at replacements that forward the call and pass the result to
 * the recorder. The constructor fills the table of replacements with slots and original addresses,
 * and the destructor uses the same table to put them back. The replacements reach the recorder
 * through one global pointer and the originals through globals, so only one recorder may live at a
 * time: a second would save a replacement as its own original, and that would call itself without
 * end.
 */
#include "GdiRecorder.h"

#include <cstring>
#include <iterator>

namespace marksmith::testing {

void** ImportSlot(HMODULE module, const char* dll, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        // The loader overwrites the FirstThunk array with function addresses, so the names are
        // read from the parallel OriginalFirstThunk array: the third name belongs to the third
        // slot.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal holds a number here, not the offset of a name, so it must be
            // skipped before the name is read.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

namespace {

GdiRecorder* g_recorder = nullptr;

// Each replacement calls the original through the slot's old value and notes the result.
template <auto& Original, typename Result, typename... Args>
Result WINAPI Recording(Args... args) {
    const Result result = Original(args...);
    // Note drops null, so a failed creation is returned to the caller but not recorded.
    if (g_recorder) g_recorder->Note(result);
    return result;
}

// Separate variables, since each is a template argument that gives its function a Recording of its
// own. One stays null if the program does not import the function.
decltype(&CreateDIBSection) g_createDibSection;
decltype(&CreateBitmap) g_createBitmap;
decltype(&CreateCompatibleBitmap) g_createCompatibleBitmap;
decltype(&CreateCompatibleDC) g_createCompatibleDc;
decltype(&CreateSolidBrush) g_createSolidBrush;
decltype(&CreatePen) g_createPen;
decltype(&CreateFontIndirectW) g_createFontIndirect;
decltype(&CreateFontW) g_createFont;
decltype(&LoadImageW) g_loadImage;
decltype(&CopyImage) g_copyImage;

struct Replacement {
    const char* Dll;
    const char* Function;
    void** Original;
    void* Recording;
    void** Slot = nullptr;
};

template <typename T>
void** AsSlot(T& original) {
    return reinterpret_cast<void**>(&original);
}

// The casts to void* hide the signatures from the compiler: each argument list here must match the
// function's own, or calls through the slot would pass their arguments wrongly.
Replacement g_replacements[] = {
    {"gdi32.dll", "CreateDIBSection", AsSlot(g_createDibSection),
     reinterpret_cast<void*>(
         &Recording<g_createDibSection, HBITMAP, HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD>)},
    {"gdi32.dll", "CreateBitmap", AsSlot(g_createBitmap),
     reinterpret_cast<void*>(&Recording<g_createBitmap, HBITMAP, int, int, UINT, UINT, const void*>)},
    {"gdi32.dll", "CreateCompatibleBitmap", AsSlot(g_createCompatibleBitmap),
     reinterpret_cast<void*>(&Recording<g_createCompatibleBitmap, HBITMAP, HDC, int, int>)},
    {"gdi32.dll", "CreateCompatibleDC", AsSlot(g_createCompatibleDc),
     reinterpret_cast<void*>(&Recording<g_createCompatibleDc, HDC, HDC>)},
    {"gdi32.dll", "CreateSolidBrush", AsSlot(g_createSolidBrush),
     reinterpret_cast<void*>(&Recording<g_createSolidBrush, HBRUSH, COLORREF>)},
    {"gdi32.dll", "CreatePen", AsSlot(g_createPen),
     reinterpret_cast<void*>(&Recording<g_createPen, HPEN, int, int, COLORREF>)},
    {"gdi32.dll", "CreateFontIndirectW", AsSlot(g_createFontIndirect),
     reinterpret_cast<void*>(&Recording<g_createFontIndirect, HFONT, const LOGFONTW*>)},
    {"gdi32.dll", "CreateFontW", AsSlot(g_createFont),
     reinterpret_cast<void*>(&Recording<g_createFont, HFONT, int, int, int, int, int, DWORD, DWORD, DWORD, DWORD,
                                        DWORD, DWORD, DWORD, DWORD, LPCWSTR>)},
    {"user32.dll", "LoadImageW", AsSlot(g_loadImage),
     reinterpret_cast<void*>(&Recording<g_loadImage, HANDLE, HINSTANCE, LPCWSTR, UINT, int, int, UINT>)},
    {"user32.dll", "CopyImage", AsSlot(g_copyImage),
     reinterpret_cast<void*>(&Recording<g_copyImage, HANDLE, HANDLE, UINT, int, int, UINT>)},
};

void Write(void** slot, void* value) {
    DWORD old = 0;
    // Import table pages can be read-only, so they are made writable just for the store.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

GdiRecorder::GdiRecorder() {
    for (Replacement& r : g_replacements) {
        r.Slot = ImportSlot(GetModuleHandleW(nullptr), r.Dll, r.Function);
        if (!r.Slot) continue;
        installed_ = true;
        *r.Original = *r.Slot;
        // The original is saved first, because from this write on a call through the slot needs
        // it.
        Write(r.Slot, r.Recording);
    }
    g_recorder = this;
}

GdiRecorder::~GdiRecorder() {
    // Cleared before the slots are restored, so a replacement called meanwhile only forwards.
    g_recorder = nullptr;
    for (Replacement& r : g_replacements)
        if (r.Slot) Write(r.Slot, *r.Original);
}

std::vector<HGDIOBJ> GdiRecorder::Alive() const {
    std::vector<HGDIOBJ> alive;
    // GetObjectType returns zero for a deleted handle: of three objects with the second deleted,
    // the first and third are returned, in that order.
    for (HGDIOBJ object : created_)
        if (GetObjectType(object)) alive.push_back(object);
    return alive;
}

}  // namespace marksmith::testing
