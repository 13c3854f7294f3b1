// The layout in force: which character each key gives with the control key
// held, with and without Shift. The built-in one comes from the character
// tables; a user's layout file changes it. Small and header-only, so the
// hint program, which only reads a published layout, pulls in no parser.
#pragma once

#include "CharTable.h"
#include "KeyNames.h"

#include <cstdint>

namespace marksmith {

// Key names are printable ASCII: ' ' for the space bar, upper-case letters.
inline constexpr int kFirstLayoutKey = 32, kLayoutKeyCount = 96;

constexpr bool IsScalar(char32_t ch) { return ch < 0xD800 || (ch > 0xDFFF && ch <= 0x10FFFF); }

// The keys a layout may name: the space bar and every key of the main block
// that has a one-character name on the US English keyboard.
constexpr bool IsLayoutKey(char key) {
    if (key == ' ') return true;
    if (key == 0) return false;
    for (char name : kUsKeyNames)
        if (name == key) return true;
    return false;
}

struct LayoutTable {
    // Unicode scalar values by key name less kFirstLayoutKey; 0 for none.
    char32_t Plain[kLayoutKeyCount] = {};
    char32_t Shift[kLayoutKeyCount] = {};

    constexpr char32_t Character(char key, bool shift) const {
        const int index = static_cast<unsigned char>(key) - kFirstLayoutKey;
        if (index < 0 || index >= kLayoutKeyCount) return 0;
        return shift ? Shift[index] : Plain[index];
    }
    // A key that is no layout key, or a value that is no scalar value, changes nothing.
    constexpr void Set(char key, bool shift, char32_t ch) {
        if (!IsLayoutKey(key) || !IsScalar(ch)) return;
        const int index = static_cast<unsigned char>(key) - kFirstLayoutKey;
        (shift ? Shift : Plain)[index] = ch;
    }
    constexpr bool operator==(const LayoutTable&) const = default;
};

constexpr LayoutTable BuiltInLayout() {
    LayoutTable table;
    for (const CharRow& row : PlainTable) table.Set(row.Key, false, RowCharacter(row));
    for (const CharRow& row : ShiftTable) table.Set(row.Key, true, RowCharacter(row));
    return table;
}

// The layout in force as the main program publishes it for the hint program,
// in the named section kLayoutSectionName: a reader treats every field as
// untrusted and takes a copy only when the generation, even, is the same
// before and after copying (odd: a write is under way).
inline constexpr char kLayoutSectionName[] = "MarksmithLayout";
// Registered and broadcast by the main program when it has published a new
// layout, so an open hint window draws it at once.
inline constexpr wchar_t kLayoutChangedMessage[] = L"MarksmithLayoutChanged";
inline constexpr std::uint32_t kLayoutSectionMagic = 0x594C534D;  // "MSLY"

struct PublishedLayout {
    std::uint32_t Magic;
    std::uint32_t Size;  // sizeof(PublishedLayout): a smaller section is no layout of ours
    std::uint32_t Generation;
    std::uint32_t Plain[kLayoutKeyCount];
    std::uint32_t Shift[kLayoutKeyCount];
};

// The table a published copy stands for: a wrong magic or size gives nothing
// (false); a key that is no layout key or a value that is no scalar value
// gives none.
template <typename Published>
constexpr bool TableFromPublishedPart(const Published& published, std::uint32_t magic, LayoutTable& table) {
    if (published.Magic != magic || published.Size != sizeof(Published)) return false;
    table = {};
    for (int i = 0; i < kLayoutKeyCount; ++i) {
        const char key = static_cast<char>(kFirstLayoutKey + i);
        table.Set(key, false, published.Plain[i]);
        table.Set(key, true, published.Shift[i]);
    }
    return true;
}

constexpr bool TableFromPublished(const PublishedLayout& published, LayoutTable& table) {
    return TableFromPublishedPart(published, kLayoutSectionMagic, table);
}

// After the layout, in the same section and under its generation: the
// keyboard layout's own AltGr characters on the keys Marksmith leaves to it,
// which the picture shows in their place. A part of its own with its own
// magic and size, so that a reader of the layout alone still finds it where
// it was, and a reader of both finds none in a section made by a program
// that publishes the layout alone.
inline constexpr std::uint32_t kLeftToLayoutMagic = 0x4B4C534D;  // "MSLK"

struct PublishedLeftToLayout {
    std::uint32_t Magic;
    std::uint32_t Size;  // sizeof(PublishedLeftToLayout)
    std::uint32_t Plain[kLayoutKeyCount];
    std::uint32_t Shift[kLayoutKeyCount];
};

struct PublishedSection {
    PublishedLayout Layout;
    PublishedLeftToLayout LeftToLayout;
};

// As TableFromPublished, for the keys left to the keyboard layout.
constexpr bool TableFromPublished(const PublishedLeftToLayout& published, LayoutTable& table) {
    return TableFromPublishedPart(published, kLeftToLayoutMagic, table);
}

template <typename Published>
constexpr void PublishTablePart(const LayoutTable& table, std::uint32_t magic, Published& out) {
    out.Magic = magic;
    out.Size = sizeof(Published);
    for (int i = 0; i < kLayoutKeyCount; ++i) {
        out.Plain[i] = table.Plain[i];
        out.Shift[i] = table.Shift[i];
    }
}

constexpr void PublishTable(const LayoutTable& table, PublishedLeftToLayout& out) {
    PublishTablePart(table, kLeftToLayoutMagic, out);
}

constexpr void PublishTable(const LayoutTable& table, PublishedLayout& out) {
    PublishTablePart(table, kLayoutSectionMagic, out);
}

}  // namespace marksmith
