#include "PublishedLayout.h"

#include "core/LayoutTable.h"
#include "toolkit/Handle.h"
#include "toolkit/View.h"

#include <windows.h>

#include <cstring>

namespace marksmith::crib {

namespace {

// A copy of the section taken while no write was under way; false when there
// is none, it is too small to be ours, or it never held still.
bool ReadPublishedLayout(LayoutTable& table) {
    tk::UniqueHandle section(OpenFileMappingA(FILE_MAP_READ, FALSE, kLayoutSectionName));
    if (!section) return false;
    // A section smaller than the layout cannot be mapped at its size.
    tk::UniqueView view(MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, sizeof(PublishedLayout)));
    if (!tk::ViewHasPages(view.Get(), sizeof(PublishedLayout))) return false;
    const auto* shared = static_cast<const PublishedLayout*>(view.Get());
    const auto* generation = reinterpret_cast<const volatile LONG*>(&shared->Generation);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const LONG before = *generation;
        if (before & 1) {
            Sleep(0);
            continue;
        }
        MemoryBarrier();
        PublishedLayout copy;
        std::memcpy(&copy, shared, sizeof copy);
        MemoryBarrier();
        if (*generation == before) return TableFromPublished(copy, table);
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
    LayoutTable table;
    if (!ReadPublishedLayout(table)) return content;
    for (int i = 0; i < kLayoutKeyCount; ++i) {
        const char key = static_cast<char>(kFirstLayoutKey + i);
        const KeyCharacters shown{key, table.Character(key, true), table.Character(key, false)};
        KeyCharacters* entry = nullptr;
        for (KeyCharacters& existing : content.Characters)
            if (existing.Key == key) entry = &existing;
        if (entry) {
            if (key == ' ' && !(*entry == shown)) SetSpaceLegend(content, shown.Plain);
            *entry = shown;
        } else if (shown.Shift || shown.Plain) {
            content.Characters.push_back({key, shown.Shift, shown.Plain});
        }
    }
    return content;
}

}  // namespace marksmith::crib
