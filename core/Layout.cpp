/*
 * Turns the bytes of a layout file into a layout table laid over the built-in one. ReadLayoutFile
 * cuts the bytes into lines, checks each with IsUtf8 and hands it to ParseLayoutLine, which splits
 * it into fields for ParseKey and ParseCharacter. A line with a problem is counted and skipped,
 * whereas bad UTF-8 or too large a file gives up the whole result. The UTF-8 check must come
 * first, because ParseCharacter relies on it.
 */
#include "Layout.h"

namespace marksmith {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (Upper(text[i]) != Upper(word[i])) return false;
    return true;
}

// Decodes one UTF-8 sequence at text[at]; 0 bytes when it is not well formed.
struct Decoded {
    char32_t Value;
    size_t Length;
};
// The caller must pass at below text.size(), as the lead byte is read unchecked. For the bytes CE
// A9, the lead leaves 0x0E and the next byte adds 0x29, giving 0x3A9.
Decoded DecodeUtf8(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t value = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07, least = 0x10000;
    else return {0, 0};
    if (at + length > text.size()) return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return {0, 0};
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte ranges already shut out some overlong forms; least catches the rest, such as
    // E0 80 80, which would decode to 0.
    if (value < least || !IsScalar(value)) return {0, 0};
    return {value, length};
}

struct Character {
    LayoutProblem Problem = LayoutProblem::None;
    char32_t Value = 0;
};

// A Value of 0 without a problem means "none", so a written U+0000 has to be reported as a problem
// instead. The length test lets a lone U or + stand for itself.
Character ParseCharacter(std::string_view field) {
    if (SameWord(field, "none")) return {};
    if (field.size() >= 3 && Upper(field[0]) == 'U' && field[1] == '+') {
        const std::string_view digits = field.substr(2);
        if (digits.size() < 4 || digits.size() > 6) return {LayoutProblem::BadCodePoint};
        char32_t value = 0;
        for (char c : digits) {
            const char u = Upper(c);
            int digit = 0;
            if (u >= '0' && u <= '9') digit = u - '0';
            else if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
            else return {LayoutProblem::BadCodePoint};
            // Six digits at most give 0xFFFFFF, so this cannot overflow before the range checks
            // below.
            value = value * 16 + static_cast<char32_t>(digit);
        }
        if (value >= 0xD800 && value <= 0xDFFF) return {LayoutProblem::Surrogate};
        if (value > 0x10FFFF) return {LayoutProblem::BeyondUnicode};
        if (value == 0) return {LayoutProblem::NullCharacter};
        return {LayoutProblem::None, value};
    }
    // The line is known to be UTF-8: a field of one character is one sequence.
    const Decoded first = DecodeUtf8(field, 0);
    if (first.Length == 0 || first.Length != field.size()) return {LayoutProblem::SeveralCharacters};
    // A NUL byte is U+0000 written as itself: no character, and 0 would mean none.
    if (first.Value == 0) return {LayoutProblem::NullCharacter};
    return {LayoutProblem::None, first.Value};
}

// Returns 0 for no key. A key is one byte long, so a character outside ASCII fails the size test.
char ParseKey(std::string_view field) {
    if (SameWord(field, "space")) return ' ';
    if (field.size() != 1) return 0;
    const char key = Upper(field[0]);
    return key != ' ' && IsLayoutKey(key) ? key : 0;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = DecodeUtf8(text, at).Length;
        if (length == 0) return false;
        at += length;
    }
    return true;
}

LayoutLine ParseLayoutLine(std::string_view line) {
    std::string_view fields[4];
    int count = 0;
    for (size_t at = 0; at < line.size();) {
        if (IsBlank(line[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        if (count < 4) fields[count] = line.substr(at, end - at);
        ++count;
        at = end;
    }
    // Fields are not empty, so the first character exists once count is above 0. A # further along
    // the line is an ordinary character, not a comment.
    if (count == 0 || fields[0][0] == '#') return {};
    LayoutLine result;
    result.Key = ParseKey(fields[0]);
    if (result.Key == 0) return {LayoutProblem::UnknownKey};
    if (count == 1) return {LayoutProblem::NoCharacter};
    if (count > 3) return {LayoutProblem::TooManyFields};
    char32_t* values[2] = {&result.Plain, &result.Shift};
    for (int i = 1; i < count; ++i) {
        const Character character = ParseCharacter(fields[i]);
        // Returning a fresh LayoutLine discards a Plain already stored, so a bad Shift field voids
        // the whole line.
        if (character.Problem != LayoutProblem::None) return {character.Problem};
        *values[i - 1] = character.Value;
    }
    // Lets the reader tell a Shift character given as "none" from one not given; both leave Shift
    // at 0.
    result.Fields = count - 1;
    return result;
}

LayoutFileResult ReadLayoutFile(std::string_view bytes) {
    LayoutFileResult result;
    if (bytes.size() > kLayoutFileCap) {
        result.Status = LayoutFileStatus::TooLarge;
        return result;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    result.Layout = BuiltInLayout();
    int number = 0;
    // With <= a last line without a newline is read, and so is the empty one after a final
    // newline, which sets nothing.
    for (size_t at = 0; at <= bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        ++number;
        // A carriage return is not a blank here: left in place, it would join the last field and
        // make it several characters.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!IsUtf8(line)) {
            // Drops what earlier good lines had set, along with the count of skipped lines.
            result = {};
            result.Status = LayoutFileStatus::NotUtf8;
            result.FirstBadLine = number;
            return result;
        }
        const LayoutLine parsed = ParseLayoutLine(line);
        if (parsed.Problem != LayoutProblem::None) {
            if (result.SkippedLines++ == 0) {
                result.FirstBadLine = number;
                result.FirstProblem = parsed.Problem;
            }
            continue;
        }
        // Lines apply in file order, so a later one overwrites an earlier one. With one character
        // given, the built-in Shift character stays.
        if (parsed.Fields >= 1) result.Layout.Set(parsed.Key, false, parsed.Plain);
        if (parsed.Fields >= 2) result.Layout.Set(parsed.Key, true, parsed.Shift);
        // Recorded for "none" as well, since removing a character is also an explicit choice.
        if (parsed.Fields >= 1) result.Named.Add(parsed.Key, false);
        if (parsed.Fields >= 2) result.Named.Add(parsed.Key, true);
    }
    return result;
}

}  // namespace marksmith
