/*
 * Carries a PaletteRequest through a command line and back. PaletteArguments writes the fields
 * separated by spaces, and ReadPaletteRequest takes them off in the same order, so a change to one
 * needs the same change in the other. Reading is all or nothing for the fields themselves: a
 * missing, malformed or surplus argument yields no request.
 */
#include "PaletteRequest.h"

#include "Settings.h"

namespace marksmith {

namespace {

constexpr std::wstring_view kPaletteSwitch = L"/palette";

void AppendHex(std::wstring& out, std::uint64_t value) {
    wchar_t digits[16];
    int count = 0;
    // Runs at least once, so zero is written as "0"; an empty field would shift those after it.
    // Digits come out lowest first, 0x1A0 as 0, A, 1, and are written in reverse. Sixteen hold any
    // 64-bit value.
    do {
        digits[count++] = L"0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    out += L' ';
    while (count > 0) out += digits[--count];
}

// The next argument: the text up to a space, spaces before it skipped.
std::wstring_view NextArgument(std::wstring_view& rest) {
    const std::size_t start = rest.find_first_not_of(L' ');
    if (start == std::wstring_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // Without a further space, find returns npos and the minimum makes the argument run to the
    // end. The returned view points into the caller's text, so that must outlive it.
    const std::size_t end = std::min(rest.find(L' '), rest.size());
    const std::wstring_view argument = rest.substr(0, end);
    rest.remove_prefix(end);
    return argument;
}

std::optional<std::uint64_t> ReadHex(std::wstring_view text, std::uint64_t limit) {
    // Sixteen hexadecimal digits fill 64 bits exactly, so the multiplication below cannot
    // overflow. Leading zeros count toward the length.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                          : c >= L'A' && c <= L'F' ? c - L'A' + 10
                          : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                                   : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    if (value > limit) return std::nullopt;
    return value;
}

}  // namespace

std::wstring PaletteArguments(const PaletteRequest& request) {
    std::wstring out(kPaletteSwitch);
    AppendHex(out, request.Main);
    AppendHex(out, request.Window);
    AppendHex(out, request.Focus);
    AppendHex(out, request.ControlKey);
    out += request.Interface == Language::Russian ? L" ru" : L" en";
    // The cast keeps a negative number to 32 bits: -1 is written as FFFFFFFF, which the reader
    // refuses as above INT32_MAX.
    AppendHex(out, static_cast<std::uint32_t>(request.Delivery));
    // The recent list as the settings file holds it, commas for its spaces; "-" for none.
    const std::string recent = FormatRecentCharacters(request.Recent);
    out += L' ';
    if (recent.empty()) out += L'-';
    // Commas keep the list a single argument, "2014 2026" becoming "2014,2026";
    // ParseRecentCharacters accepts either separator.
    for (const char c : recent) out += c == ' ' ? L',' : static_cast<wchar_t>(c);
    return out;
}

std::optional<PaletteRequest> ReadPaletteRequest(std::wstring_view commandLine) {
    // The program's path: quoted, or up to the first space.
    std::wstring_view rest = commandLine;
    // A quoted path may contain spaces, so it ends at the closing quote; one that is never closed
    // makes the whole line invalid.
    if (!rest.empty() && rest.front() == L'"') {
        const std::size_t close = rest.find(L'"', 1);
        if (close == std::wstring_view::npos) return std::nullopt;
        rest.remove_prefix(close + 1);
    } else {
        NextArgument(rest);
    }
    if (NextArgument(rest) != kPaletteSwitch) return std::nullopt;
    PaletteRequest request;
    // Each call moves rest forward, so these reads must stay separate statements in the order of
    // the fields.
    const auto main = ReadHex(NextArgument(rest), UINT64_MAX);
    const auto window = ReadHex(NextArgument(rest), UINT64_MAX);
    const auto focus = ReadHex(NextArgument(rest), UINT64_MAX);
    const auto controlKey = ReadHex(NextArgument(rest), 0xFF);
    const std::wstring_view language = NextArgument(rest);
    const auto delivery = ReadHex(NextArgument(rest), INT32_MAX);
    const std::wstring_view recent = NextArgument(rest);
    // A missing argument arrives as an empty view, which ReadHex refuses. Window and Focus may be
    // zero, meaning none, but Main may not.
    if (!main || *main == 0 || !window || !focus || !controlKey || !delivery || recent.empty() ||
        !NextArgument(rest).empty())
        return std::nullopt;
    if (language == L"ru")
        request.Interface = Language::Russian;
    else if (language != L"en")
        return std::nullopt;
    request.Main = *main;
    request.Window = *window;
    request.Focus = *focus;
    request.ControlKey = ControlKeyFromSetting(static_cast<std::int32_t>(*controlKey));
    request.Delivery = static_cast<std::int32_t>(*delivery);
    if (recent != L"-") {
        std::string narrow;
        for (const wchar_t c : recent) {
            // The list's own alphabet only: hexadecimal digits and commas.
            if (c > 0x7F) return std::nullopt;
            narrow += static_cast<char>(c);
        }
        // Bad words in the list do not fail the request; they are dropped, as are repeats:
        // "2014,zz,2014" gives U+2014 alone.
        request.Recent = ParseRecentCharacters(narrow);
    }
    return request;
}

}  // namespace marksmith
