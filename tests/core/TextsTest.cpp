// The captions built from the settings, the addresses of the web commands and
// the command line's one request.
#include "core/CommandLine.h"
#include "core/ControlKeys.h"
#include "core/Texts.h"

#include <gtest/gtest.h>

namespace marksmith {
namespace {

TEST(Texts, KeyboardHintCaptionNamesEachControlKey) {
    constexpr std::pair<std::uint8_t, const wchar_t*> cases[] = {
        {165, L"Keyboard Hint  \u201CAltGr+F1\u201D"},      {162, L"Keyboard Hint  \u201CLeft Ctrl+F1\u201D"},
        {163, L"Keyboard Hint  \u201CRight Ctrl+F1\u201D"}, {91, L"Keyboard Hint  \u201CLeft Win+F1\u201D"},
        {92, L"Keyboard Hint  \u201CRight Win+F1\u201D"},
    };
    for (const auto& [vk, caption] : cases) {
        SCOPED_TRACE(vk);
        auto index = ControlKeyIndex(vk);
        ASSERT_TRUE(index.has_value());
        const std::string name = kControlKeys[*index].Name;
        EXPECT_EQ(texts::KeyboardHintCaption(std::wstring(name.begin(), name.end())), caption);
    }
    for (std::uint8_t other : {0, 18, 164, 255}) EXPECT_FALSE(ControlKeyIndex(other).has_value()) << other;
}

TEST(Texts, EnableCaptionsShowTheLetterOfTheLowByte) {
    struct Case {
        std::uint16_t Letter;
        bool Ctrl;
        const wchar_t* AtStart;
        const wchar_t* FromOptions;
    };
    constexpr Case cases[] = {
        {90, false, L"Enable  \u201CWin+Z\u201D", L"Enable \u00ABWin+Z\u00BB"},
        {81, false, L"Enable  \u201CWin+Q\u201D", L"Enable \u00ABWin+Q\u00BB"},
        {46, false, L"Enable  \u201CWin+.\u201D", L"Enable \u00ABWin+.\u00BB"},       // Delete
        {0x015A, false, L"Enable  \u201CWin+Z\u201D", L"Enable \u00ABWin+Z\u00BB"},  // only the low byte counts
        {90, true, L"Enable  \u201CCtrl+Win+Z\u201D", L"Enable \u00ABCtrl+Win+Z\u00BB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Letter);
        EXPECT_EQ(texts::EnableCaptionAtStart(c.Letter, c.Ctrl), c.AtStart);
        EXPECT_EQ(texts::EnableCaptionFromOptions(c.Letter, c.Ctrl), c.FromOptions);
    }
    EXPECT_EQ(texts::HotKeyTakenWarning(90),
              L"Win+Z is already used by Windows or another program. Choose another letter in Options.");
    EXPECT_EQ(texts::HotKeyFallbackNote(81), L"Win+Q is used by Windows. Marksmith uses Ctrl+Win+Q instead.");
}

TEST(Texts, WebAddressesGetASecureSchemeOnlyWhenTheyLackOne) {
    struct Case {
        const char* Site;
        const char* HomePage;
        const char* NewsPage;
    };
    constexpr Case cases[] = {
        {"marksmith.example.org", "https://marksmith.example.org", "https://marksmith.example.org/news"},
        {"http://marksmith.example.org", "http://marksmith.example.org", "http://marksmith.example.org/news"},
        {"https://marksmith.example.org", "https://marksmith.example.org", "https://marksmith.example.org/news"},
        {"see http://x.example", "see http://x.example", "see http://x.example/news"},
        {"HTTP://x.example", "https://HTTP://x.example", "https://HTTP://x.example/news"},  // case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Site);
        EXPECT_EQ(texts::HomePageAddress(c.Site), c.HomePage);
        EXPECT_EQ(texts::NewsPageAddress(c.Site), c.NewsPage);
    }
}

TEST(CommandLine, CloseAllIsFoundAnywhereInLowerCaseOnly) {
    constexpr std::pair<const wchar_t*, bool> cases[] = {
        {L"marksmith.exe /closeall", true},
        {L"marksmith.exe -closeall", true},
        {L"marksmith.exe closeall", true},
        {L"\"C:\\closeall\\marksmith.exe\"", true},
        {L"marksmith.exe /xcloseally", true},
        {L"marksmith.exe /CloseAll", false},
        {L"marksmith.exe /CLOSEALL", false},
        {L"marksmith.exe /close all", false},
        {L"", false},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(HasCloseAllRequest(line), expected);
}

}  // namespace
}  // namespace marksmith
