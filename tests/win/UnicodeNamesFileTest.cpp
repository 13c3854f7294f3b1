// The names file read through ReadUnicodeNames: the one the build puts
// beside the programs, and missing, too large and damaged ones.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "common/UnicodeNamesFile.h"
#include "core/UnicodeNames.h"
#include "toolkit/Strings.h"

namespace marksmith {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;
using NameList = std::vector<std::pair<char32_t, std::string>>;

std::wstring BuiltNamesFile() {
    return L"Z:" + tk::Widen(MARKSMITH_BIN_DIR) + L"\\" + kUnicodeNamesFileName;
}

// Named, generated (a CJK ideograph, a Hangul syllable), control and
// unassigned characters, one named twice, not in code point order.
constexpr char32_t kWanted[] = {0x2014, 0x4E00, 0x41,   0x0378, 0x1F600,
                                0xAC00, 0x2013, 0x0007, 0x2014, 0x110000};
const NameList kExpected = {{0x2014, "EM DASH"},
                            {0x41, "LATIN CAPITAL LETTER A"},
                            {0x1F600, "GRINNING FACE"},
                            {0x2013, "EN DASH"},
                            {0x2014, "EM DASH"}};

TEST(UnicodeNamesFile, NamesComeFromTheFileBesideThePrograms) {
    EXPECT_TRUE(ReadUnicodeNames(BuiltNamesFile(), kWanted) == kExpected);
    EXPECT_TRUE(ReadUnicodeNames(BuiltNamesFile(), {}).empty());
}

TEST(UnicodeNamesFile, AMissingTooLargeOrDamagedFileGivesNoNames) {
    const std::string sound = ReadWholeFile(BuiltNamesFile());
    ASSERT_GT(sound.size(), 100000u);
    TempFolder folder(L"имена");
    // A sound copy in a folder whose name is not ANSI reads as the original.
    WriteWholeFile(folder.Path() + L"copy.bin", sound);
    ASSERT_TRUE(ReadUnicodeNames(folder.Path() + L"copy.bin", kWanted) == kExpected);

    std::string flipped = sound;
    flipped[flipped.size() / 2] ^= 0x20;
    const std::pair<const wchar_t*, std::string> files[] = {
        {L"one byte changed.bin", flipped},
        {L"cut short.bin", sound.substr(0, sound.size() - 1)},
        {L"too large.bin", sound + std::string(kMaxUnicodeNamesFileSize + 1 - sound.size(), 'A')},
        {L"empty.bin", ""},
    };
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(tk::Narrow(name));
        WriteWholeFile(folder.Path() + name, content);
        EXPECT_TRUE(ReadUnicodeNames(folder.Path() + name, kWanted).empty());
    }
    EXPECT_TRUE(ReadUnicodeNames(folder.Path() + L"missing.bin", kWanted).empty());
    // A folder of that name is no file either.
    CreateDirectoryW((folder.Path() + L"folder.bin").c_str(), nullptr);
    EXPECT_TRUE(ReadUnicodeNames(folder.Path() + L"folder.bin", kWanted).empty());
}

}  // namespace
}  // namespace marksmith
