// The main program's look at layout.txt: read when its size or time changed,
// mistakes told once, a file it cannot use leaves the layout in force.
#include "marksmith/LayoutFile.h"
#include "core/Texts.h"
#include "marksmith/Settings.h"
#include "tests/win/OtherRights.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Handle.h"
#include "toolkit/Shell.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace marksmith {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

class LayoutFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsFolder = folder_.Path();
        SetLayoutInForce(BuiltInLayout());
    }
    void TearDown() override { SetLayoutInForce(BuiltInLayout()); }

    // Writes the file with a last-write time of its own, so that a rewrite
    // of the same size is seen as new whatever the clock's resolution.
    void Write(const std::string& content) {
        WriteWholeFile(path_, content);
        tk::UniqueHandle file = tk::OwnFile(CreateFileW(path_.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, 0, nullptr));
        FILETIME time{static_cast<DWORD>(++writes_ * 10000000), 0x01D00000};
        ASSERT_TRUE(file && SetFileTime(file.Get(), nullptr, nullptr, &time));
    }

    TempFolder folder_;
    std::wstring path_ = folder_.Path() + L"layout.txt";
    LayoutFileWatcher watcher_;
    int writes_ = 0;
};

TEST_F(LayoutFileTest, ChangesAreReadAndMistakesToldOncePerContent) {
    auto look = watcher_.Look(path_);
    EXPECT_FALSE(look.Changed) << "no file: the built-in layout";
    EXPECT_TRUE(look.Balloon.empty());

    Write("q \xCE\xA9 U+1F600\r\n- none\r\n");
    look = watcher_.Look(path_);
    EXPECT_TRUE(look.Changed);
    EXPECT_TRUE(look.Balloon.empty());
    EXPECT_EQ(LayoutInForce().Character('Q', false), 0x03A9u);
    EXPECT_EQ(LayoutInForce().Character('Q', true), 0x1F600u);
    EXPECT_EQ(LayoutInForce().Character('-', false), 0u);
    EXPECT_FALSE(watcher_.Look(path_).Changed) << "nothing new, nothing read";

    const std::string bad = "q \xCE\xA9\r\n# fine\r\nx U+D800\r\nkey a\r\n";
    Write(bad);
    look = watcher_.Look(path_);
    EXPECT_TRUE(look.Changed);
    EXPECT_EQ(look.Balloon, L"layout.txt, line 3: U+D800 to U+DFFF are halves of a pair, not characters. "
                            L"2 lines skipped; the others apply.");
    EXPECT_EQ(LayoutInForce().Character('Q', false), 0x03A9u) << "the other lines apply";
    EXPECT_EQ(LayoutInForce().Character('-', false), 0x2014u);

    Write(bad);  // saved again, unchanged
    look = watcher_.Look(path_);
    EXPECT_FALSE(look.Changed);
    EXPECT_TRUE(look.Balloon.empty()) << "the same content is told once";

    Write("q U+00\r\n- none\r\n");
    EXPECT_NE(watcher_.Look(path_).Balloon.find(L"line 1: U+ needs 4 to 6 hex digits. 1 line skipped"),
              std::wstring::npos);

    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    look = watcher_.Look(path_);
    EXPECT_TRUE(look.Changed);
    EXPECT_TRUE(LayoutInForce() == BuiltInLayout()) << "a removed file gives the built-in layout";
}

TEST_F(LayoutFileTest, AFileThatCannotBeUsedKeepsTheLayoutInForceAndIsToldOnce) {
    Write("q \xCE\xA9\n");
    watcher_.Look(path_);
    LayoutTable inForce = LayoutInForce();
    ASSERT_EQ(inForce.Character('Q', false), 0x03A9u);

    struct Case {
        const char* Name;
        std::string Content;
        std::wstring Balloon;
    };
    const Case cases[] = {
        {"not UTF-8", "q \xA4\n", L"layout.txt is not UTF-8 text (line 1) and was not read; the layout in use "
                                  L"stays. Save it as UTF-8."},
        {"too large", std::string(64 * 1024 + 1, '#'),
         L"layout.txt is larger than 64 KB and was not read; the layout in use stays."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Write(c.Content);
        const auto look = watcher_.Look(path_);
        EXPECT_FALSE(look.Changed);
        EXPECT_EQ(look.Balloon, c.Balloon);
        EXPECT_TRUE(LayoutInForce() == inForce);
        Write(c.Content);
        EXPECT_TRUE(watcher_.Look(path_).Balloon.empty()) << "told once";
    }

    // Held by an editor that shares nothing while it saves: looked at again,
    // told only when it stays so, read once it is free.
    Write("q \xE2\x88\x9E\n");
    {
        tk::UniqueHandle held = tk::OwnFile(
            CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_TRUE(watcher_.Look(path_).Balloon.empty());
        const auto look = watcher_.Look(path_);
        EXPECT_EQ(look.Balloon, L"layout.txt cannot be opened at the moment; the layout in use stays.");
        EXPECT_FALSE(look.Changed);
        EXPECT_TRUE(watcher_.Look(path_).Balloon.empty()) << "told once";
        EXPECT_TRUE(LayoutInForce() == inForce);
    }
    EXPECT_TRUE(watcher_.Look(path_).Changed);
    EXPECT_EQ(LayoutInForce().Character('Q', false), 0x221Eu);
}

std::vector<tk::ShellCall> g_shellCalls;

TEST_F(LayoutFileTest, EditLayoutCreatesAMissingFileWithItsHeaderOnlyAndOpensIt) {
    const tk::ShellFunction previous =
        tk::ReplaceShellFunction([](const tk::ShellCall& call) { g_shellCalls.push_back(call); });
    g_shellCalls.clear();
    // The settings folder may not exist yet at a first start.
    TempFolder parent;
    SettingsFolder = parent.Path() + L"marksmith\\";
    const std::wstring path = SettingsFolder + L"layout.txt";
    EditLayoutFile(nullptr);
    const std::string created = ReadWholeFile(path);
    EXPECT_EQ(created.rfind("\xEF\xBB\xBF# Marksmith layout", 0), 0u);
    EXPECT_NE(created.find("U+1F600"), std::string::npos) << "with an example";
    LayoutFileWatcher watcher;
    const auto look = watcher.Look(path);
    EXPECT_FALSE(look.Changed) << "the header leaves the built-in layout in force";
    EXPECT_TRUE(look.Balloon.empty());

    WriteWholeFile(path, "q x\r\n");
    EditLayoutFile(nullptr);
    EXPECT_EQ(ReadWholeFile(path), "q x\r\n") << "the user's file is never written";

    ASSERT_EQ(g_shellCalls.size(), 2u);
    for (const tk::ShellCall& call : g_shellCalls) {
        EXPECT_EQ(call.Verb, L"open");
        EXPECT_EQ(call.File, path);
    }
    tk::ReplaceShellFunction(previous);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(SettingsFolder.c_str());
}

// A folder where the file cannot be created (here one whose parent is gone,
// as root writes anywhere else): the box says why, in the interface's
// language, and no editor opens on nothing.
TEST_F(LayoutFileTest, EditLayoutSaysWhyItCannotCreateTheFile) {
    const tk::ShellFunction previous =
        tk::ReplaceShellFunction([](const tk::ShellCall& call) { g_shellCalls.push_back(call); });
    g_shellCalls.clear();
    SettingsFolder = folder_.Path() + L"gone\\\u0418\u0432\u0430\u043d\\";
    for (Language language : {Language::English, Language::Russian}) {
        SCOPED_TRACE(static_cast<int>(language));
        InterfaceLanguage = language;
        std::atomic<DWORD> threadId{0};
        std::thread edit([&] {
            threadId = GetCurrentThreadId();
            EditLayoutFile(nullptr);
        });
        while (threadId == 0) Sleep(1);
        const HWND box = testing::WaitForDialogOf(threadId, 10000);
        EXPECT_NE(box, nullptr) << "no box";
        if (box) {
            EXPECT_EQ(testing::WindowText(box), L"Marksmith");
            const std::wstring text = testing::MessageBoxText(box);
            const std::wstring start = texts::LayoutFileNotCreatedText(language, SettingsFolder + L"layout.txt", L"");
            EXPECT_EQ(text.rfind(start.substr(0, start.size() - 1), 0), 0u) << tk::Narrow(text);
            EXPECT_GT(text.size(), start.size()) << "no reason given";
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        } else {
            PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        }
        edit.join();
    }
    InterfaceLanguage = Language::English;
    EXPECT_TRUE(g_shellCalls.empty()) << "an editor opened on a file that is not there";
    tk::ReplaceShellFunction(previous);
}

}  // namespace
}  // namespace marksmith
