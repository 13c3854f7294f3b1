// The character map read by hand: small tables built here with known
// answers, DejaVu Sans's own table (both of its Unicode subtables must agree
// on the basic plane), and damaged tables.
#include "core/FontCmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace marksmith {
namespace {

#ifdef _WIN32
const std::string kFontPath = std::string("Z:") + MARKSMITH_DEJAVU;
#else
const std::string kFontPath = MARKSMITH_DEJAVU;
#endif

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 'cmap' table of one Unicode subtable (platform 3, encoding 10 or 1).
Bytes WithOneSubtable(const Bytes& subtable, int encoding) {
    Bytes out;
    Put(out, 0, 2), Put(out, 1, 2);
    Put(out, 3, 2), Put(out, static_cast<std::uint32_t>(encoding), 2), Put(out, 12, 4);
    out.insert(out.end(), subtable.begin(), subtable.end());
    return out;
}

struct Segment {
    std::uint16_t First, Last, Delta;
    std::vector<std::uint16_t> Glyphs;  // empty: by the delta alone
};

Bytes Format4(std::initializer_list<Segment> segments) {
    const auto count = static_cast<std::uint32_t>(segments.size());
    Bytes out;
    Put(out, 4, 2), Put(out, 0, 2), Put(out, 0, 2), Put(out, count * 2, 2);
    Put(out, 0, 2), Put(out, 0, 2), Put(out, 0, 2);  // the search hints, unused
    for (const Segment& s : segments) Put(out, s.Last, 2);
    Put(out, 0, 2);
    for (const Segment& s : segments) Put(out, s.First, 2);
    for (const Segment& s : segments) Put(out, s.Delta, 2);
    // Each range offset counts from its own place to the segment's glyphs after the offsets.
    std::uint32_t glyphsBefore = 0, index = 0;
    for (const Segment& s : segments) {
        Put(out, s.Glyphs.empty() ? 0 : (count - index + glyphsBefore) * 2, 2);
        glyphsBefore += static_cast<std::uint32_t>(s.Glyphs.size());
        ++index;
    }
    for (const Segment& s : segments)
        for (std::uint16_t glyph : s.Glyphs) Put(out, glyph, 2);
    return out;
}

Bytes Format12(std::initializer_list<std::array<std::uint32_t, 3>> groups) {
    Bytes out;
    Put(out, 12, 2), Put(out, 0, 2), Put(out, 16 + 12 * static_cast<std::uint32_t>(groups.size()), 4),
        Put(out, 0, 4);
    Put(out, static_cast<std::uint32_t>(groups.size()), 4);
    for (const auto& group : groups)
        for (std::uint32_t value : group) Put(out, value, 4);
    return out;
}

TEST(FontCmap, ReadsBothKindsOfSubtable) {
    const Bytes basic = WithOneSubtable(Format4({{0x20, 0x7E, static_cast<std::uint16_t>(-29), {}},
                                                 {0x2030, 0x2032, 0, {7, 0, 9}},
                                                 {0xFFFF, 0xFFFF, 1, {}}}),
                                        1);
    constexpr std::pair<char32_t, std::uint32_t> basicCases[] = {
        {U' ', 3},   {U'A', 36},  {U'~', 97},  {0x1F, 0},   {0x7F, 0},
        {0x2030, 7}, {0x2031, 0}, {0x2032, 9}, {0x2033, 0}, {0x1D538, 0},
    };
    for (auto [ch, glyph] : basicCases) EXPECT_EQ(CmapGlyph(basic, ch), glyph) << std::hex << unsigned(ch);

    const Bytes full = WithOneSubtable(Format12({{0x41, 0x43, 5}, {0x1D538, 0x1D539, 900}}), 10);
    constexpr std::pair<char32_t, std::uint32_t> fullCases[] = {
        {U'A', 5}, {U'C', 7}, {U'D', 0}, {0x1D538, 900}, {0x1D539, 901}, {0x1D53A, 0}, {0x10FFFF, 0},
    };
    for (auto [ch, glyph] : fullCases) EXPECT_EQ(CmapGlyph(full, ch), glyph) << std::hex << unsigned(ch);

    // A symbol font's map (platform 3, encoding 0) is no Unicode map.
    Bytes symbol = basic;
    symbol[7] = 0;
    EXPECT_EQ(CmapGlyph(symbol, U'A'), 0u);
}

class DejaVuCmap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(kFontPath, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        const std::string file = content.str();
        cmap_ = new Bytes;
        // The font's table directory: 12 bytes, then 16 for each table.
        auto get = [&](size_t at, int bytes) {
            std::uint32_t value = 0;
            for (int i = 0; i < bytes && at + i < file.size(); ++i)
                value = value << 8 | static_cast<std::uint8_t>(file[at + i]);
            return value;
        };
        for (std::uint32_t i = 0; file.size() > 12 && i < get(4, 2); ++i) {
            const size_t record = 12 + 16 * i;
            if (file.compare(record, 4, "cmap") != 0) continue;
            const std::uint32_t offset = get(record + 8, 4), length = get(record + 12, 4);
            if (offset + length <= file.size())
                cmap_->assign(file.begin() + offset, file.begin() + offset + length);
        }
    }
    static void TearDownTestSuite() { delete cmap_; }
    void SetUp() override { ASSERT_GT(cmap_->size(), 100u) << "no 'cmap' in " << kFontPath; }

    // The font's one subtable of this format, alone in a table.
    static Bytes Only(int format) {
        const Bytes& cmap = *cmap_;
        auto get = [&](size_t at, int bytes) {
            std::uint32_t value = 0;
            for (int i = 0; i < bytes; ++i) value = value << 8 | cmap.at(at + i);
            return value;
        };
        for (std::uint32_t i = 0; i < get(2, 2); ++i) {
            const std::uint32_t offset = get(8 + 8 * i, 4);
            if (get(offset, 2) != static_cast<std::uint32_t>(format) || get(4 + 8 * i, 2) != 3) continue;
            const std::uint32_t length = format == 4 ? get(offset + 2, 2) : get(offset + 4, 4);
            return WithOneSubtable(Bytes(cmap.begin() + offset, cmap.begin() + offset + length),
                                   format == 4 ? 1 : 10);
        }
        return {};
    }

    static Bytes* cmap_;
};
Bytes* DejaVuCmap::cmap_ = nullptr;

TEST_F(DejaVuCmap, FindsItsCharactersInEveryPlane) {
    EXPECT_NE(CmapGlyph(*cmap_, U'A'), 0u);
    EXPECT_NE(CmapGlyph(*cmap_, U'A'), CmapGlyph(*cmap_, U'B'));
    EXPECT_NE(CmapGlyph(*cmap_, 0x20A9), 0u);   // ₩
    EXPECT_NE(CmapGlyph(*cmap_, 0x1D538), 0u);  // 𝔸
    EXPECT_EQ(CmapGlyph(*cmap_, 0x0378), 0u);   // unassigned
    EXPECT_EQ(CmapGlyph(*cmap_, 0x10FFFD), 0u);
}

TEST_F(DejaVuCmap, ItsTwoSubtablesAgreeOnTheBasicPlane) {
    const Bytes format4 = Only(4), format12 = Only(12);
    ASSERT_FALSE(format4.empty());
    ASSERT_FALSE(format12.empty());
    int found = 0, differing = 0;
    for (char32_t ch = 0; ch <= 0xFFFF; ++ch) {
        const std::uint32_t glyph = CmapGlyph(format4, ch);
        found += glyph != 0;
        differing += glyph != CmapGlyph(format12, ch);
    }
    EXPECT_GT(found, 3000);
    EXPECT_EQ(differing, 0);
}

TEST_F(DejaVuCmap, ADamagedTableGivesTheMissingGlyphOrAGlyph) {
    // Every cut of the table: the true glyph or none, never one read past the end.
    const Bytes& cmap = *cmap_;
    for (size_t length = 0; length < cmap.size(); length += 1 + length / 8) {
        const std::span<const std::uint8_t> cut(cmap.data(), length);
        for (char32_t ch : {U'A', char32_t{0x1D538}, char32_t{0x2264}}) {
            const std::uint32_t glyph = CmapGlyph(cut, ch);
            EXPECT_TRUE(glyph == 0 || glyph == CmapGlyph(cmap, ch))
                << length << " " << std::hex << unsigned(ch);
        }
    }
    // A byte changed anywhere in the headers and the first subtable: any answer, read within the table.
    Bytes changed = cmap;
    for (size_t at = 0; at < std::min<size_t>(changed.size(), 600); ++at) {
        const std::uint8_t kept = changed[at];
        changed[at] = 0xFF;
        for (char32_t ch : {U'A', char32_t{0x1D538}}) CmapGlyph(changed, ch);
        changed[at] = kept;
    }
    EXPECT_EQ(CmapGlyph({}, U'A'), 0u);
}

}  // namespace
}  // namespace marksmith
