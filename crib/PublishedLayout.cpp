#include "PublishedLayout.h"

#include "common/PublishedLayout.h"

namespace marksmith::crib {

namespace {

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
