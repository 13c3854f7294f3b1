#include "PublishedLayout.h"

#include "core/LayoutTable.h"
#include "toolkit/Handle.h"
#include "toolkit/View.h"

#include <windows.h>

#include <cstring>

namespace marksmith::crib {

namespace {

// A copy of the section taken while no write was under way; false when there
// is none, it is too small to be ours, or it never held still. The keys left
// to the keyboard layout come with it when the section holds them (a
// section of a program that publishes the layout alone does not): none
// otherwise.
bool ReadPublishedLayout(LayoutTable& table, LayoutTable& leftToLayout) {
    leftToLayout = {};
    tk::UniqueHandle section(OpenFileMappingA(FILE_MAP_READ, FALSE, kLayoutSectionName));
    if (!section) return false;
    // A section smaller than the layout cannot be mapped at its size: the
    // whole section first, else the layout alone.
    size_t size = sizeof(PublishedSection);
    tk::UniqueView view(MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, size));
    if (!tk::ViewHasPages(view.Get(), size)) {
        size = sizeof(PublishedLayout);
        view.Reset(MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, size));
        if (!tk::ViewHasPages(view.Get(), size)) return false;
    }
    const auto* shared = static_cast<const PublishedLayout*>(view.Get());
    const auto* generation = reinterpret_cast<const volatile LONG*>(&shared->Generation);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const LONG before = *generation;
        if (before & 1) {
            Sleep(0);
            continue;
        }
        MemoryBarrier();
        PublishedSection copy{};
        std::memcpy(&copy, shared, size);
        MemoryBarrier();
        if (*generation != before) continue;
        if (!TableFromPublished(copy.Layout, table)) return false;
        if (size == sizeof(PublishedSection) && !TableFromPublished(copy.LeftToLayout, leftToLayout))
            leftToLayout = {};
        return true;
    }
    return false;
}

// The space bar shows a legend, not its characters: a changed one names its
// character by code point, as most such characters cannot be seen.
void SetSpaceLegend(KeyboardContent& content, char32_t ch) {
    char32_t legend[8] = {U'U', U'+'};
    int length = 2;
    const int digits = ch > 0xFFFFF ? 6 : ch > 0xFFFF ? 5 : 4;
    for (int i = digits - 1; i >= 0; --i) legend[length++] = U"0123456789ABCDEF"[(ch >> (4 * i)) & 0xF];
    content.SpaceLegend.assign(legend, ch ? length : 0);
}

}  // namespace

KeyboardContent KeyboardContentToDraw() {
    // Changed in place, keys in the same order: the built-in layout published
    // gives DefaultKeyboardContent() itself, which the picture shows as KbdImg.
    KeyboardContent content = DefaultKeyboardContent();
    LayoutTable table, leftToLayout;
    if (!ReadPublishedLayout(table, leftToLayout)) return content;
    for (int i = 0; i < kLayoutKeyCount; ++i) {
        const char key = static_cast<char>(kFirstLayoutKey + i);
        KeyCharacters shown{key, table.Character(key, true), table.Character(key, false)};
        // A key left to the keyboard layout gives the layout's character, in grey.
        if (key != ' ') {
            if (const char32_t kept = leftToLayout.Character(key, true)) shown.Shift = kept, shown.ShiftKept = true;
            if (const char32_t kept = leftToLayout.Character(key, false)) shown.Plain = kept, shown.PlainKept = true;
        }
        KeyCharacters* entry = nullptr;
        for (KeyCharacters& existing : content.Characters)
            if (existing.Key == key) entry = &existing;
        if (entry) {
            if (key == ' ' && !(*entry == shown)) SetSpaceLegend(content, shown.Plain);
            *entry = shown;
        } else if (shown.Shift || shown.Plain) {
            content.Characters.push_back(shown);
        }
    }
    return content;
}

}  // namespace marksmith::crib
