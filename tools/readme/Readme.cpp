// Writes a help page (readme.en.htm, readme.ru.htm) from its template. The
// layout table, the keyboard picture and the settings' defaults come from the
// tables the programs themselves use, so the page cannot drift from them; the
// characters' Unicode names from the names file the programs read.
//
//   readme TEMPLATE KEYBOARD_PNG NAMES_FILE VERSION OUTPUT [en|ru]
//
// A build-time tool: it runs on the build machine, also for the Windows tree.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/CharTable.h"
#include "core/ControlKeys.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/UnicodeNames.h"

namespace {

using namespace marksmith;

// The page's language: the words the generator itself writes.
Language g_language = Language::English;

// The names file's bytes and the names in them.
std::vector<std::uint8_t> g_namesFile;
// Empty until main has opened the names file; everything that looks up a name must run after that.
std::optional<UnicodeNames> g_names;

// Dereferences g_names unchecked, so main has to set it first. An empty result is what
// MissingNames takes as a character without a name.
std::string UnicodeNameOf(char16_t ch) {
    return g_names->Find(ch);
}

// The English or the Russian form of a phrase.
std::string Say(const char* english, const char* russian) {
    return g_language == Language::Russian ? russian : english;
}

// The table lists the keys as they lie on a US English keyboard, row by row.
constexpr std::string_view kKeyboardOrder = "`1234567890-=QWERTYUIOP[]\\ASDFGHJKL;'ZXCVBNM,./ ";

// Encodes one UTF-16 unit as one, two or three bytes, by its size. The euro sign, U+20AC, takes
// the last branch and becomes E2 82 AC: the top 4 bits, then 6, then 6.
std::string Utf8(char16_t ch) {
    std::string out;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return out;
}

// Makes text fit for HTML content and for attributes in double quotes. Each character is looked at
// once, so the ampersand of an entity just written is not escaped again. UTF-8 text passes
// through, as its multi-byte sequences contain none of the four characters.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string CodePoint(char16_t ch) {
    // Six characters and the closing zero need 7 bytes, since a char16_t has at most four hex
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
    return text;
}

// A key code missing from kControlKeys stops the run, so the page cannot show a control key
// without a name.
std::string ControlKeyName(std::uint8_t vk) {
    for (const ControlKey& key : kControlKeys)
        if (key.Vk == vk) return key.Name;
    throw std::runtime_error("no name for control key " + std::to_string(vk));
}

// Every table character the names file lacks, one line each; empty when all are named.
std::vector<std::string> MissingNames() {
    std::vector<std::string> missing;
    // Walks both tables, the plain one first, so a character that stands in both is reported for
    // each key.
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift))
            if (UnicodeNameOf(RowCharacter(row)).empty())
                missing.push_back(CodePoint(RowCharacter(row)) + " (key '" + row.Key + "'" +
                                  (shift ? ", with Shift" : "") + ")");
    return missing;
}

// Gives three cells for one half of a layout row: the character, its code point and its name. A
// null row, meaning the key has no character in that table, still gives three cells, or the
// columns after it would shift.
std::string CharacterCells(const CharRow* row) {
    if (!row) return "<td class=\"none\"></td><td class=\"none\"></td><td class=\"none\"></td>";
    const char16_t ch = RowCharacter(*row);
    std::string shown = Utf8(ch);
    std::string cellClass = "char";
    // A combining accent needs a base to show on (and is green, as in the
    // picture); a no-break space needs a box to be seen.
    if (IsCombiningMark(ch)) {
        // U+25CC is a dotted circle. The base comes first because a combining mark attaches to the
        // character before it.
        shown = Utf8(u'\u25CC') + shown;
        cellClass += " accent";
    }
    if (ch == u'\u00A0') shown = "<span class=\"space\">" + shown + "</span>";
    return "<td class=\"" + cellClass + "\">" + shown + "</td><td class=\"code\">" + CodePoint(ch) +
           "</td><td class=\"name\">" + Escape(UnicodeNameOf(ch)) + "</td>";
}

// Builds one table row per key, with the plain character on the left and the shifted one on the
// right. The rows follow kKeyboardOrder, not the tables, so the first loop makes sure that every
// table key occurs there; otherwise a key would silently drop out of the page.
std::string LayoutRows() {
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift))
            if (kKeyboardOrder.find(row.Key) == std::string_view::npos)
                throw std::runtime_error(std::string("key '") + row.Key +
                                         "' has no place in the keyboard order");
    std::string rows;
    for (char key : kKeyboardOrder) {
        const CharRow* plain = FindCharRow(key, false);
        const CharRow* shifted = FindCharRow(key, true);
        // A key with no character in either table gets no row.
        if (!plain && !shifted) continue;
        // A space would leave the key cap blank, so it is spelled out.
        const std::string label = key == ' ' ? "Space" : Escape(std::string(1, key));
        rows += "<tr><td class=\"key\"><kbd>" + label + "</kbd></td>" + CharacterCells(plain) +
                CharacterCells(shifted) + "</tr>\n";
    }
    return rows;
}

std::string ControlKeyList() {
    std::string list;
    for (std::size_t i = 0; i < std::size(kControlKeys); ++i) {
        // The separator goes before every item but the first, and the last one gets the word
        // instead of a comma: "A, B or C".
        if (i > 0) list += i + 1 == std::size(kControlKeys) ? Say(" or ", " или ") : ", ";
        list += std::string("<kbd>") + kControlKeys[i].Name + "</kbd>";
    }
    return list;
}

std::string MainKeyMeaning() {
    std::string meaning = Say("the control key, as a virtual-key code:", "управляющая клавиша, код виртуальной клавиши:");
    // The reference matters: the last key is told by its address within kControlKeys, which a copy
    // would not have, and it alone gets no comma.
    for (const ControlKey& key : kControlKeys)
        meaning += std::string(" ") + std::to_string(key.Vk) + " " + key.Name +
                   (&key == std::end(kControlKeys) - 1 ? "" : ",");
    return meaning;
}

// The meanings are written here as plain text and escaped on output, so they must hold no markup.
// The numbers come from the setting keys themselves, and the page lists the settings in the order
// of the array.
std::string SettingsRows() {
    struct Row {
        // Refers to the setting key without copying it; the rows live only within this function.
        const SettingKey& Key;
        std::string Meaning;
    };
    const Row rows[] = {
        {kMainKey, MainKeyMeaning()},
        {kHotKeyLetter, Say("the letter of the hot key Win+letter, as a virtual-key code (90 is Z)",
                            "буква сочетания Win+буква, код виртуальной клавиши (90 — Z)")},
        {kActivated, Say("1 while typing through the control key is on, 0 while it is off",
                         "1, пока ввод через управляющую клавишу включён, 0, пока выключен")},
        {kKeepLayoutAltGr,
         Say("1: with AltGr as the control key, the keys to which your keyboard layout gives a character "
             "with AltGr stay your layout's; 0: every key of Marksmith's layout is Marksmith's",
             "1: если управляющая клавиша — AltGr, клавиши, которым ваша раскладка даёт символ с AltGr, "
             "остаются за раскладкой; 0: все клавиши раскладки Marksmith принадлежат Marksmith")},
        {kStarts, Say("how many times Marksmith has started", "сколько раз запускался Marksmith")},
        {kMinAlphaValue, Say("the lowest opacity the mouse wheel gives the keyboard hint (0 to 255)",
                             "наименьшая непрозрачность подсказки, которую даёт колесо мыши (от 0 до 255)")},
        {kAlphaBlendValue, Say("the keyboard hint's opacity, from 0 (invisible) to 255 (opaque)",
                               "непрозрачность подсказки, от 0 (невидима) до 255 (непрозрачна)")},
        {kLeft, Say("the keyboard hint's left edge on the screen, in pixels",
                    "левый край подсказки на экране, в пикселях")},
        {kTop, Say("the keyboard hint's top edge on the screen, in pixels",
                   "верхний край подсказки на экране, в пикселях")},
    };
    std::string out;
    for (const Row& row : rows)
        out += std::string("<tr><td><code>[") + row.Key.Section + "]</code></td><td><code>" + row.Key.Name +
               "</code></td><td class=\"number\">" + std::to_string(row.Key.Default) + "</td><td>" +
               Escape(row.Meaning) + "</td></tr>\n";
    return out;
}

// Turns every 3 bytes into 4 digits of 6 bits each and pads the end with '=', so the picture can
// be embedded in the page as text.
std::string Base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for input shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
    }
    // One or two bytes are left over, and the missing ones count as zero bits. The single byte 4D
    // gives the digits 19 and 16, so "TQ=="; two bytes give three digits and one '='.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ReadFile(const char* path) {
    // Binary mode keeps line ends and all other bytes as they are, which the PNG and the names
    // file need.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces each {{NAME}}; a name without a value is an error, so a typo in
// the template cannot reach the page.
std::string Fill(const std::string& text, const std::map<std::string, std::string>& values) {
    std::string out;
    // The first character of the template not yet copied. For "v{{VERSION}}." the braces are found
    // at 1 and 10, the name is the 7 characters from 3, and the next search starts at 12.
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("{{", at);
        if (open == std::string::npos) break;
        const std::size_t close = text.find("}}", open);
        if (close == std::string::npos) throw std::runtime_error("unclosed {{ in the template");
        const std::string name = text.substr(open + 2, close - open - 2);
        const auto value = values.find(name);
        if (value == values.end())
            throw std::runtime_error("unknown placeholder {{" + name + "}} in the template");
        // Copies the text before the placeholder, then its value. Searching goes on in the
        // template only, so braces inside a value are not taken for a placeholder.
        out += text.substr(at, open - at) + value->second;
        at = close + 2;
    }
    return out + text.substr(at);
}

}  // namespace

// Returns 0 once the page is written, 64 for wrong arguments and 1 for any failure after that. The
// names are opened and checked before anything is built, since the layout rows look them up.
int main(int argc, char** argv) {
    const std::string language = argc == 7 ? argv[6] : "en";
    if ((argc != 6 && argc != 7) || (language != "en" && language != "ru")) {
        std::cerr << "usage: readme TEMPLATE KEYBOARD_PNG NAMES_FILE VERSION OUTPUT [en|ru]\n";
        return 64;
    }
    // Must come before the page is built, as Say reads it for each phrase.
    if (language == "ru") g_language = Language::Russian;
    const char* const output = argv[5];
    // A failed run leaves no page behind, so that no stale page passes for a new one.
    std::remove(output);
    try {
        const std::string names = ReadFile(argv[3]);
        // The bytes go into the global first, and the names are opened from there, not from the
        // local string.
        g_namesFile.assign(names.begin(), names.end());
        g_names = UnicodeNames::Open(g_namesFile);
        if (!g_names) throw std::runtime_error(std::string(argv[3]) + " is no sound names file");
        const std::vector<std::string> missing = MissingNames();
        // Lists all missing names in one run instead of stopping at the first.
        if (!missing.empty()) {
            for (const std::string& character : missing)
                std::cerr << "readme: no Unicode name for " << character << " in " << argv[3] << "\n";
            return 1;
        }
        const std::string png = ReadFile(argv[2]);
        // Compares the 8 bytes of the PNG signature; a shorter or empty file fails the test too.
        if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
            throw std::runtime_error(std::string(argv[2]) + " is no PNG");
        // The whole page is made in memory before the output is opened, so an error in the
        // template or the tables creates no file. All values are computed even if the template
        // leaves some out. The hot key's code serves as its letter because virtual-key codes of
        // letters equal their ASCII capitals, 90 being Z.
        const std::string page =
            Fill(ReadFile(argv[1]), {
                                        {"VERSION", Escape(argv[4])},
                                        {"CONTROL_KEY", ControlKeyName(kDefaultControlKey)},
                                        {"CONTROL_KEYS", ControlKeyList()},
                                        {"HOT_KEY", std::string("<kbd>Win</kbd>+<kbd>") +
                                                        static_cast<char>(kHotKeyLetter.Default) + "</kbd>"},
                                        {"PLAIN_KEYS", std::to_string(std::size(PlainTable))},
                                        {"SHIFT_KEYS", std::to_string(std::size(ShiftTable))},
                                        {"LAYOUT_ROWS", LayoutRows()},
                                        {"SETTINGS_ROWS", SettingsRows()},
                                        {"KEYBOARD_PNG", Base64(png)},
                                    });
        std::ofstream out(output, std::ios::binary);
        out << page;
        // Flushing here brings out errors that buffering would hide until the stream closes. A
        // file that could not be opened is caught here as well, since the stream is already in a
        // failed state.
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + output);
    } catch (const std::exception& error) {
        std::cerr << "readme: " << error.what() << "\n";
        // Writing may have stopped halfway, so the partial page is removed.
        std::remove(output);
        return 1;
    }
    return 0;
}
