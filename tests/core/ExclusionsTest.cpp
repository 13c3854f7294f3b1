// Which foreground programs keep the control key's ordinary meaning.
#include "core/Exclusions.h"

#include <gtest/gtest.h>

namespace marksmith {
namespace {

using namespace std::string_literals;

TEST(ExclusionList, MatchesListedProgramsByNameOrPath) {
    const std::string section =
        "game.exe=1\0Editor.EXE=1\0off.exe=0\0yes.exe=yes\0 spaced.exe = 1 \0bare.exe\0;comment.exe=1\0"
        "C:\\Tools\\Pinned.exe=1\0"s;
    const ExclusionList list(section);
    struct Case {
        const char* Path;
        bool Excluded;
    };
    const Case cases[] = {
        {"C:\\Games\\game.exe", true},
        {"C:\\Games\\GAME.EXE", true},
        {"game.exe", true},
        {"C:\\Program Files\\editor.exe", true},
        {"C:\\Games\\game.exe.bak", false},
        {"C:\\Games\\mygame.exe", false},
        {"C:\\game.exe\\other.exe", false},
        {"C:\\off.exe", false},
        {"C:\\yes.exe", true},
        {"C:\\spaced.exe", true},
        {"C:\\bare.exe", true},
        {"C:\\comment.exe", false},
        {"c:\\tools\\pinned.exe", true},
        {"D:\\pinned.exe", false},
        {"Z:/home/user/game.exe", true},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(list.Excludes(c.Path), c.Excluded) << c.Path;
}

TEST(ExclusionList, AnEmptyOrMissingSectionExcludesNothing) {
    for (const std::string& section : {""s, "\0"s, "=1\0"s, "off.exe=0\0"s}) {
        const ExclusionList list(section);
        EXPECT_TRUE(list.Empty());
        EXPECT_FALSE(list.Excludes("C:\\off.exe"));
    }
}

}  // namespace
}  // namespace marksmith
