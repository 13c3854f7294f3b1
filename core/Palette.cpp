/*
 * Makes the palette's decisions as plain functions that keep no state: its place on screen, which
 * key types a character, the recent list, and the text of a row. PlacePalette works in screen
 * pixels, the form into which CaretOnScreen converts a reported caret. KeyStrokeFor yields the
 * stroke that PaletteRowFacts carries, and RowWayToType and RowSpokenText turn it into words.
 * LookOf and BoxLabel settle how a character without a plain picture is shown.
 */
#include "Palette.h"

#include "ControlKeys.h"
#include "Delivery.h"
#include "CharacterText.h"
#include "Texts.h"

#include <algorithm>
#include <string_view>

namespace marksmith {

namespace {

// An absent rectangle and one whose Bottom is not below its Top both count as none, so a true
// result also allows the optional to be dereferenced.
bool HasHeight(const std::optional<ScreenRect>& rect) { return rect && rect->Bottom > rect->Top; }

// The left edge that keeps a window of this width inside the area, as near
// `left` as it can; the area's left edge where the window is wider.
std::int32_t ClampInto(std::int64_t start, std::int32_t size, std::int32_t low, std::int32_t high) {
    // The upper limit is applied first and the lower one last, so the lower wins when the window
    // does not fit. For size 500 in 0 to 400, last is -100 and a start of 50 ends at 0.
    const std::int64_t last = std::int64_t{high} - size;
    if (start > last) start = last;
    if (start < low) start = low;
    return static_cast<std::int32_t>(start);
}

}  // namespace

PalettePlace PlacePalette(const PalettePlaceInput& input) {
    const ScreenRect& area = input.WorkArea;
    // Widened to 64 bits so that sums and differences of extreme screen coordinates cannot
    // overflow before ClampInto brings them back into the work area.
    const std::int64_t width = input.Width, height = input.Height, gap = input.Gap;
    PalettePlace place;
    std::int64_t left = 0, top = 0;
    // A caret without height falls through to the focus window, which may be missing too; hence
    // the second test before the dereference.
    const std::optional<ScreenRect>& anchorRect = HasHeight(input.Caret) ? input.Caret : input.Focus;
    if (HasHeight(anchorRect)) {
        const ScreenRect& anchor = *anchorRect;
        place.Anchor = HasHeight(input.Caret) ? PaletteAnchor::Caret : PaletteAnchor::Focus;
        left = anchor.Left;
        // With a gap of 4, a height of 300 and a work area from 0 to 1000, a caret at 100 to 120
        // puts the top at 124. For a caret at 900 to 920 just 76 pixels remain below, so the top
        // becomes 900 - 4 - 300 = 596.
        const std::int64_t below = std::int64_t{anchor.Bottom} + gap, above = std::int64_t{anchor.Top} - gap - height;
        const std::int64_t roomBelow = std::int64_t{area.Bottom} - below, roomAbove = std::int64_t{anchor.Top} - gap - area.Top;
        if (roomBelow >= height)
            top = below;
        else if (roomAbove >= height)
            top = above;
        else if (place.Anchor == PaletteAnchor::Focus)
            // A focus window as tall as the screen: over its middle.
            top = (std::int64_t{anchor.Top} + anchor.Bottom - height) / 2;
        else
            top = roomBelow >= roomAbove ? below : above;
    } else {
        place.Anchor = PaletteAnchor::Monitor;
        left = (std::int64_t{area.Left} + area.Right - width) / 2;
        top = (std::int64_t{area.Top} + area.Bottom - height) / 2;
    }
    // The chosen top may still lie outside the area when neither side had room. Clamping then
    // moves the palette back inside, even if it covers part of the anchor.
    place.TopLeft = {ClampInto(left, input.Width, area.Left, area.Right),
                     ClampInto(top, input.Height, area.Top, area.Bottom)};
    return place;
}

ScreenRect CaretOnScreen(const ScreenRect& caretInClient, ScreenPoint clientOrigin, std::int32_t programDpi,
                         std::int32_t monitorDpi) {
    // A DPI of nothing (a failed question) scales nothing.
    const bool known = programDpi > 0 && monitorDpi > 0;
    // The ratio 1 to 1 leaves the values unscaled and keeps the division below from dividing by
    // zero.
    const std::int64_t from = known ? programDpi : 1, to = known ? monitorDpi : 1;
    auto scale = [&](std::int32_t value, std::int32_t origin) {
        // Division truncates toward zero, so half the divisor is added or subtracted according to
        // the sign. From 96 to 144 dpi, 11 becomes (1584 + 48) / 96 = 17 and -11 becomes -17.
        const std::int64_t scaled = std::int64_t{value} * to;
        // Rounded to the nearest pixel, halves away from zero.
        const std::int64_t rounded = (scaled >= 0 ? scaled + from / 2 : scaled - from / 2) / from;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(origin + rounded, INT32_MIN, INT32_MAX));
    };
    return {scale(caretInClient.Left, clientOrigin.X), scale(caretInClient.Top, clientOrigin.Y),
            scale(caretInClient.Right, clientOrigin.X), scale(caretInClient.Bottom, clientOrigin.Y)};
}

bool IsProgramInUseClass(std::string_view windowClass) {
    return std::none_of(std::begin(kNotProgramsInUse), std::end(kNotProgramsInUse),
                        [&](std::string_view name) { return SameWindowClass(name, windowClass); });
}

// The string_view ends before the terminating zero of kKeyboardOrder; looping over the array
// itself would ask the layout for a key of value 0. A repeated character keeps its first place.
std::vector<char32_t> LayoutCharacters(const LayoutTable& layout) {
    std::vector<char32_t> characters;
    for (const bool shift : {false, true})
        for (const char key : std::string_view(kKeyboardOrder)) {
            const char32_t ch = layout.Character(key, shift);
            if (ch != 0 && std::find(characters.begin(), characters.end(), ch) == characters.end())
                characters.push_back(ch);
        }
    return characters;
}

std::optional<LayoutKeyStroke> KeyStrokeFor(const LayoutTable& layout, char32_t ch, const LayoutTable& leftToLayout) {
    // Zero marks a key without a character, so searching for it would match the first empty key.
    if (ch == 0) return std::nullopt;
    for (const bool shift : {false, true})
        for (const char key : std::string_view(kKeyboardOrder))
            if (layout.Character(key, shift) == ch && leftToLayout.Character(key, shift) == 0)
                return LayoutKeyStroke{key, shift};
    return std::nullopt;
}

bool PushRecent(std::vector<char32_t>& recent, char32_t ch) {
    if (!IsRecentCandidate(ch)) return false;
    // A character already in front leaves the list as it is, so the result is false.
    if (!recent.empty() && recent.front() == ch) return false;
    // Erased before the insertion, so picking a listed character again pushes no other one off a
    // full list: A, B, C with C picked becomes C, A, B.
    std::erase(recent, ch);
    recent.insert(recent.begin(), ch);
    if (recent.size() > kMaxRecentCharacters) recent.resize(kMaxRecentCharacters);
    return true;
}

// The order of the tests decides: a character that passes several gets the look of the first.
GlyphLook LookOf(char32_t ch) {
    if (IsSpaceCharacter(ch)) return GlyphLook::Space;
    if (ShowsNothing(ch)) return GlyphLook::Invisible;
    if (DrawsAsMark(ch)) return GlyphLook::Mark;
    return GlyphLook::Plain;
}

std::string BoxLabel(char32_t ch) {
    // The abbreviations of Unicode's own aliases, where typesetters use them;
    // held in place, not pointed to, so the table is plain bytes.
    struct Label {
        char32_t Character;
        // Room for seven bytes and the terminator that the conversion to std::string needs; the
        // longest label here has six.
        char Text[8];
    };
    static constexpr Label labels[] = {
        {0x0020, "SP"},    {0x00A0, "NBSP"}, {0x00AD, "SHY"},   {0x034F, "CGJ"},  {0x061C, "ALM"},
        {0x2002, "ENSP"},  {0x2003, "EMSP"}, {0x2004, "3/MSP"}, {0x2005, "4/MSP"}, {0x2006, "6/MSP"},
        {0x2007, "FSP"},   {0x2008, "PSP"},  {0x2009, "THSP"},  {0x200A, "HSP"},  {0x200B, "ZWSP"},
        {0x200C, "ZWNJ"},  {0x200D, "ZWJ"},  {0x200E, "LRM"},   {0x200F, "RLM"},  {0x2028, "LSEP"},
        {0x2029, "PSEP"},  {0x202A, "LRE"},  {0x202B, "RLE"},   {0x202C, "PDF"},  {0x202D, "LRO"},
        {0x202E, "RLO"},   {0x202F, "NNBSP"}, {0x205F, "MMSP"}, {0x2060, "WJ"},   {0x2066, "LRI"},
        {0x2067, "RLI"},   {0x2068, "FSI"},  {0x2069, "PDI"},   {0x3000, "IDSP"}, {0xFEFF, "ZWNBSP"},
    };
    for (const Label& label : labels)
        if (label.Character == ch) return label.Text;
    const std::wstring code = CodePointText(ch);
    // Skips the leading "U+", so U+2061, which has no entry in the table, is labelled 2061.
    return std::string(code.begin() + 2, code.end());
}

namespace {

// The control key's name when it is one of the five.
const char* ControlKeyName(std::uint8_t vk) {
    // A key code that is not listed gives null, which both row functions test before they pass the
    // name on.
    const auto index = ControlKeyIndex(vk);
    return index ? kControlKeys[*index].Name : nullptr;
}

}  // namespace

std::wstring RowWayToType(const PaletteRowFacts& facts) {
    const char* control = ControlKeyName(facts.ControlKey);
    if (!facts.Stroke || !control) return {};
    return WayToType(control, facts.Stroke->Shift, PrintedKeyName(facts.Stroke->Key, facts.Interface));
}

// Each part brings its own separator, so a missing one leaves no stray comma. With neither name
// nor stroke, the code point alone remains.
std::wstring RowSpokenText(const PaletteRowFacts& facts) {
    std::wstring text;
    if (!facts.Name.empty()) text = WidenUtf8(facts.Name) + L", ";
    text += CodePointText(facts.Character);
    const char* control = ControlKeyName(facts.ControlKey);
    if (facts.Stroke && control)
        text += L", " + WayToType(control, facts.Stroke->Shift, texts::KeyInWords(facts.Stroke->Key, facts.Interface));
    return text;
}

}  // namespace marksmith
