/*
 * Checks how the settings folder is chosen and how settings travel between memory and
 * marksmith.ini, against real folders, environment variables and files. The first tests take the
 * folder decision: a marker file beside the programs, then APPDATA, then the root of the current
 * drive. The later ones write a file as raw bytes, load it through ProfileIniStore, save it, and
 * compare the bytes or read the keys back. SettingsFileTest gives each of its tests a fresh
 * temporary folder. Two tests go through the program's globals SettingsFolder and Settings, which
 * outlive a test and so are assigned before LoadSettings or SaveSettings is called.
 */
#include "common/SettingsFile.h"
#include "marksmith/Settings.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <set>

namespace marksmith {
namespace {

using testing::IsDirectory;
using testing::ReadWholeFile;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::WriteWholeFile;

// A user name outside the Western code page the tests run under (1252).
constexpr wchar_t kCyrillicName[] = L"\u0418\u0432\u0430\u043d";  // Иван

// The limit is MAX_PATH, 260 characters with the closing null: 259 letters come back whole, and
// 260 give an empty string rather than the first 259. A caller therefore can't tell a value that
// is too long from a missing one, and never gets a shortened path.
TEST(ReadEnvVar, GivesValuesThatFitAndEmptyOtherwise) {
    const std::wstring fits(259, L'a');
    const std::wstring tooLong(260, L'b');
    const std::wstring cyrillic = std::wstring(L"C:\\users\\") + kCyrillicName;
    ScopedEnv a(L"MARKSMITH_TEST_FITS", fits);
    ScopedEnv b(L"MARKSMITH_TEST_TOO_LONG", tooLong);
    ScopedEnv c(L"MARKSMITH_TEST_MISSING", nullptr);
    ScopedEnv d(L"MARKSMITH_TEST_CYRILLIC", cyrillic);
    EXPECT_EQ(ReadEnvVar(L"MARKSMITH_TEST_FITS"), fits);
    EXPECT_EQ(ReadEnvVar(L"MARKSMITH_TEST_TOO_LONG"), L"");
    EXPECT_EQ(ReadEnvVar(L"MARKSMITH_TEST_MISSING"), L"");
    EXPECT_EQ(ReadEnvVar(L"MARKSMITH_TEST_CYRILLIC"), cyrillic);
}

// Path() ends with a backslash, so names are appended to it directly. The result must end with one
// too, since callers append the file's name in the same way.
TEST(SettingsFolder, IsCreatedOneLevelUnderAppDataWhateverItsName) {
    for (const wchar_t* stem : {L"marksmith-test", kCyrillicName}) {
        TempFolder appData(stem);
        ScopedEnv env(L"APPDATA", appData.Bare());
        EXPECT_EQ(BuildSettingsFolder(), appData.Path() + L"marksmith\\");
        EXPECT_TRUE(IsDirectory(appData.Path() + L"marksmith"));
        // A second build finds the folder and changes nothing.
        EXPECT_EQ(BuildSettingsFolder(), appData.Path() + L"marksmith\\");
    }
}

// The expected path has no drive, so it means whichever drive is current. Moving to C:\windows
// first makes that C:, which lets the test look for the folder at C:\marksmith.
TEST(SettingsFolder, WithoutUsableAppDataLivesAtTheRootOfTheCurrentDrive) {
    wchar_t oldDirectory[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, oldDirectory);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
    // Remembered so that a folder that was there before the test is not removed at its end.
    const bool existedBefore = IsDirectory(L"C:\\marksmith");
    // Missing, and too long to read (260 characters or more).
    const std::wstring tooLong(260, L'x');
    // The cast gives both list elements one type; a bare nullptr beside a const wchar_t* would
    // leave the loop's list without a type to deduce.
    for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), tooLong.c_str()}) {
        ScopedEnv env(L"APPDATA", value);
        EXPECT_EQ(BuildSettingsFolder(), L"\\marksmith\\");
        EXPECT_TRUE(IsDirectory(L"C:\\marksmith"));
    }
    if (!existedBefore) RemoveDirectoryW(L"C:\\marksmith");
    // The current directory belongs to the whole process, so later tests would inherit the change.
    SetCurrentDirectoryW(oldDirectory);
}

// The copy's own folder decides, by the marker file beside the programs;
// the decision creates nothing, in the user's profile least of all.
TEST(SettingsFolder, TheMarkerBesideTheProgramsMakesTheirFolderTheSettingsFolder) {
    TempFolder appData(L"marksmith-appdata");
    ScopedEnv env(L"APPDATA", appData.Bare());
    // Where the settings go when no marker is found. It is only compared as text here, and the
    // test ends by checking that it was never created.
    const std::wstring profile = appData.Path() + L"marksmith\\";
    TempFolder ascii(L"marksmith-portable");
    TempFolder cyrillic(kCyrillicName);
    // Deeper than MAX_PATH characters: a copy unpacked far down a tree.
    std::wstring deep = cyrillic.Path();
    // Each round adds 61 characters, 60 letters and a backslash, and creates that level, because
    // CreateDirectoryW makes just the last folder of a path. Starting from a path of 50
    // characters, the lengths would be 111, 172, 233 and 294, where the loop stops.
    while (deep.size() <= MAX_PATH) {
        deep += std::wstring(60, L'\u0434') + L"\\";
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    enum class Marker { None, File, Folder };
    struct Case {
        const char* Name;
        std::wstring Folder;
        Marker Marker;
        bool Portable;
    };
    const Case cases[] = {
        {"no marker", ascii.Path(), Marker::None, false},
        {"a marker", ascii.Path(), Marker::File, true},
        {"a folder of the marker's name", cyrillic.Path(), Marker::Folder, false},
        {"a marker in a folder outside the code page", cyrillic.Path(), Marker::File, true},
        {"a marker down a long path", deep, Marker::File, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::wstring marker = L"\\\\?\\" + c.Folder + kPortableMarker;
        // Both calls are needed because the name may belong to a file or to a folder, and each
        // call fails without effect on the other kind. Cases share folders, so a marker left by
        // one would decide the next.
        DeleteFileW(marker.c_str());
        RemoveDirectoryW(marker.c_str());
        if (c.Marker == Marker::File) WriteWholeFile(marker, "portable\r\n");
        if (c.Marker == Marker::Folder) {
            ASSERT_TRUE(CreateDirectoryW(marker.c_str(), nullptr));
        }
        EXPECT_EQ(HoldsPortableMarker(c.Folder), c.Portable);
        // With a marker the folder comes back unchanged, even when it is longer than MAX_PATH; a
        // folder that merely bears the marker's name counts as no marker.
        EXPECT_EQ(SettingsFolderFor(c.Folder), c.Portable ? c.Folder : profile);
        DeleteFileW(marker.c_str());
        RemoveDirectoryW(marker.c_str());
    }
    EXPECT_FALSE(IsDirectory(profile)) << "deciding created the profile's folder";
    while (deep.size() > cyrillic.Path().size()) {
        RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
        deep.erase(deep.find_last_of(L'\\', deep.size() - 2) + 1);
    }
}

// A portable copy moves between computers of other code pages: its file is
// UTF-16 from its creation on, so names outside the code page keep their
// characters. An installed copy's file and a file that exists stay as they are.
TEST(PortableSettingsFile, IsCreatedAsUtf16AndKeepsNamesOutsideTheCodePage) {
    // The name spelled out as UTF-8 bytes, the form in which the store takes and returns text
    // whatever the file's encoding.
    const std::string program = "\xD0\x91\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBD\xD0\xBE\xD1\x82.exe";  // Блокнот.exe
    for (const wchar_t* stem : {L"marksmith-portable", kCyrillicName}) {
        TempFolder folder(stem);
        WriteWholeFile(folder.Path() + kPortableMarker, "");
        const std::wstring path = folder.Path() + L"marksmith.ini";
        ProfileIniStore store(path);
        ASSERT_TRUE(SaveMainSettings(store, MainSettings{162, 90, 1, true, 50}));
        ASSERT_TRUE(store.Write("Exclude", program.c_str(), "1"));
        const std::string bytes = ReadWholeFile(path);
        ASSERT_EQ(bytes.rfind("\xFF\xFE[\0O\0p\0t\0i\0o\0n\0s\0]\0", 0), 0u) << "UTF-16 with its mark";
        // Skips the two bytes of the mark and reads the rest as 16-bit units, the size of wchar_t
        // on Windows.
        const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        EXPECT_NE(text.find(L"\r\n\u0411\u043b\u043e\u043a\u043d\u043e\u0442.exe=1\r\n"), std::wstring::npos);
        // A section comes back as entries that each end in a null. The null is added as a
        // std::string of length 1, since a literal "\0" would append nothing.
        EXPECT_EQ(store.Section("Exclude"), program + "=1" + std::string(1, '\0'));
        MainSettings settings;
        LoadMainSettings(store, settings);
        // 162 differs from the default of 165, so this value can only have come from the file.
        EXPECT_EQ(settings.MainKey, 162);
    }
    // No marker in this folder, so the new file is written with one byte a character.
    TempFolder installed;
    ProfileIniStore store(installed.Path() + L"marksmith.ini");
    ASSERT_TRUE(store.Write("Options", "Starts", "1"));
    EXPECT_EQ(ReadWholeFile(installed.Path() + L"marksmith.ini"), "[Options]\r\nStarts=1\r\n");

    // The marker matters only when the file is created: this one exists already, and the write
    // changes its value and leaves its encoding alone.
    TempFolder portable;
    WriteWholeFile(portable.Path() + kPortableMarker, "");
    WriteWholeFile(portable.Path() + L"marksmith.ini", "[Options]\r\nStarts=1\r\n");  // brought from elsewhere
    ProfileIniStore existing(portable.Path() + L"marksmith.ini");
    ASSERT_TRUE(existing.Write("Options", "Starts", "2"));
    EXPECT_EQ(ReadWholeFile(portable.Path() + L"marksmith.ini"), "[Options]\r\nStarts=2\r\n");
}

// Every case runs in a folder with an ASCII name and in one with a Cyrillic name.
class SettingsFileTest : public ::testing::TestWithParam<const wchar_t*> {
protected:
    std::wstring FilePath() const { return folder_.Path() + L"marksmith.ini"; }
    // Each call makes a new store on the same path, so what a test reads back through it comes
    // from the file and not from an earlier store.
    ProfileIniStore Store() const { return ProfileIniStore(FilePath()); }

    // Replaces the whole file, then loads into a default MainSettings, so a key absent from the
    // content shows its default in the result.
    MainSettings LoadFrom(const std::string& content) {
        WriteWholeFile(FilePath(), content);
        ProfileIniStore store = Store();
        MainSettings settings;
        LoadMainSettings(store, settings);
        return settings;
    }

    // googletest sets the parameter before it constructs the fixture, which is why GetParam can be
    // used in a member's initializer.
    TempFolder folder_{GetParam()};
};

TEST_P(SettingsFileTest, FirstSaveWritesTheTwoSectionsInOrder) {
    ProfileIniStore store = Store();
    MainSettings settings;
    LoadMainSettings(store, settings);
    EXPECT_EQ(GetFileAttributesW(FilePath().c_str()), INVALID_FILE_ATTRIBUTES) << "loading wrote a file";
    // The rest of the file shows the defaults as loading leaves them; Starts goes from 0 to 1.
    ++settings.Starts;
    ASSERT_TRUE(SaveMainSettings(store, settings));
    EXPECT_EQ(ReadWholeFile(FilePath()),
              "[Options]\r\nMainKey=165\r\nHotKeyLetter=90\r\nStarts=1\r\nActivated=1\r\nKeepLayoutAltGr=1\r\n"
              "[Keyboard]\r\nMinAlphaValue=50\r\n");
}

TEST_P(SettingsFileTest, StoredValuesAreReadByTheIntegerRules) {
    struct Case {
        const char* File;
        std::uint8_t MainKey;
        std::uint16_t HotKeyLetter;
        std::int32_t Starts;
        bool Activated;
    };
    // Numbers may have leading spaces, a sign, or a hexadecimal prefix: 0x51 is 5*16+1 = 81 and
    // $5C is 5*16+12 = 92. Text with anything after the digits is no number, so 12abc gives the
    // default 0, not 12. A MainKey of 0 is replaced by 165, and so is 256, whose low byte is 0.
    // 65626 is 65536 + 90, so its low 16 bits equal the default 90. Activated is true for 2 and
    // for yes, and false for 0.
    const Case cases[] = {
        {"[Options]\nMainKey=0\nHotKeyLetter=65626\nActivated=0\n", 165, 90, 0, false},
        {"[Options]\nMainKey=256\nHotKeyLetter=0x51\nActivated=2\n", 165, 81, 0, true},
        {"[options]\nmainkey=421\nStarts=12abc\nActivated=yes\n", 165, 90, 0, true},
        {"[Options]\nMainKey=65\nStarts= +7\n", 65, 90, 7, true},
        {"[Options]\nMainKey=$5C\nStarts=-3\n", 92, 90, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        MainSettings settings = LoadFrom(c.File);
        EXPECT_EQ(settings.MainKey, c.MainKey);
        EXPECT_EQ(settings.HotKeyLetter, c.HotKeyLetter);
        EXPECT_EQ(settings.Starts, c.Starts);
        EXPECT_EQ(settings.Activated, c.Activated);
        // None of the files has this key, so its default must survive whatever the others hold.
        EXPECT_EQ(settings.MinAlphaValue, 50);
    }
}

TEST_P(SettingsFileTest, LongValuesAreReadWhole) {
    // A value cut short by a small buffer could read as a different number.
    MainSettings settings = LoadFrom("[Options]\nStarts=" + std::string(300, '0') + "5\nMainKey=1" +
                                     std::string(300, '0') + "\n");
    // Only the last of the 301 digits is not 0, so losing it would give 0. MainKey is 1 with 300
    // zeros, far beyond any integer type, and ends as the default 165.
    EXPECT_EQ(settings.Starts, 5);
    EXPECT_EQ(settings.MainKey, 165);
}

TEST_P(SettingsFileTest, SaveRewritesOnlyItsOwnKeys) {
    // The file mixes a value that saving rewrites in its normal form (yes becomes 1), a section
    // that lacks MinAlphaValue, and three keys that belong to the window's settings and must come
    // through untouched.
    MainSettings settings = LoadFrom(
        "[Options]\r\nMainKey=165\r\nActivated=yes\r\n"
        "[Keyboard]\r\nAlphaBlendValue=120\r\nTop=10\r\nLeft=-20\r\n");
    ProfileIniStore store = Store();
    ASSERT_TRUE(SaveMainSettings(store, settings));
    const std::string file = ReadWholeFile(FilePath());
    EXPECT_NE(file.find("Activated=1\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("MinAlphaValue=50\r\n"), std::string::npos) << file;
    WindowSettings window = LoadWindowSettings(store);
    EXPECT_EQ(window.Opacity, 120);
    EXPECT_EQ(window.Top, 10);
    EXPECT_EQ(window.Left, -20);
}

TEST_P(SettingsFileTest, HintKeysFollowMinAlphaValue) {
    ProfileIniStore store = Store();
    // The list of values leaves KeepLayoutAltGr out, so it is saved as 0; loading a file without
    // that key gives 1 instead. The main settings go first because new keys are added at the end
    // of their section.
    ASSERT_TRUE(SaveMainSettings(store, MainSettings{165, 90, 1, true, 50}));
    ASSERT_TRUE(SaveWindowSettings(store, 255, 200, 200));
    EXPECT_EQ(ReadWholeFile(FilePath()),
              "[Options]\r\nMainKey=165\r\nHotKeyLetter=90\r\nStarts=1\r\nActivated=1\r\nKeepLayoutAltGr=0\r\n"
              "[Keyboard]\r\nMinAlphaValue=50\r\nAlphaBlendValue=255\r\nTop=200\r\nLeft=200\r\n");
}

TEST_P(SettingsFileTest, UnwritableFileMakesSavesChangeNothing) {
    // As root no permission stops a write; a folder in the file's place does.
    ASSERT_TRUE(CreateDirectoryW(FilePath().c_str(), nullptr));
    ProfileIniStore store = Store();
    EXPECT_FALSE(SaveMainSettings(store, MainSettings{165, 90, 1, true, 50}));
    EXPECT_FALSE(SaveWindowSettings(store, 255, 200, 200));
    // The failed saves must not replace the folder either, and loading from it still ends with the
    // defaults: Starts is 0, not the 1 that the save was given.
    EXPECT_TRUE(IsDirectory(FilePath()));
    MainSettings settings;
    LoadMainSettings(store, settings);
    EXPECT_EQ(settings.Starts, 0);
}

TEST_P(SettingsFileTest, MissingFolderMakesSavesFail) {
    // The store doesn't create the folder in its path. That has to exist before a save, and
    // BuildSettingsFolder is what creates it under APPDATA.
    ProfileIniStore store(folder_.Path() + L"absent\\marksmith.ini");
    EXPECT_FALSE(SaveMainSettings(store, MainSettings{165, 90, 1, true, 50}));
}

// The names in a folder, without "." and "..".
std::set<std::wstring> FolderEntries(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    // The folder must end with a backslash, as the pattern is appended to it as it stands.
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    // A folder that can't be searched gives an empty set, the same as an empty folder, so a caller
    // that cares has to check that the folder exists, as the test below does with IsDirectory.
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already delivered the first entry, hence the test at the end of the loop.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

TEST_P(SettingsFileTest, MainProgramLoadsAndSavesItsGlobals) {
    SettingsFolder = folder_.Path();
    Settings = MainSettings{};
    WriteWholeFile(FilePath(), "[Options]\r\nMainKey=0\r\nActivated=yes\r\nStarts=x\r\n");
    LoadSettings();
    EXPECT_EQ(Settings.MainKey, 165);
    EXPECT_EQ(Settings.HotKeyLetter, 90);
    EXPECT_EQ(Settings.Starts, 0);
    EXPECT_TRUE(Settings.Activated);
    EXPECT_EQ(Settings.MinAlphaValue, 50);
    ++Settings.Starts;
    SaveSettings();
    // Keys already in the file keep their places and get new values; the missing ones follow at
    // the end of the section. That is why HotKeyLetter comes after Starts here but second in a new
    // file.
    EXPECT_EQ(ReadWholeFile(FilePath()),
              "[Options]\r\nMainKey=165\r\nActivated=1\r\nStarts=1\r\nHotKeyLetter=90\r\nKeepLayoutAltGr=1\r\n"
              "[Keyboard]\r\nMinAlphaValue=50\r\n");

    // A save that cannot write reports nothing (it returns, no exception
    // leaves it) and writes nothing: no file appears, neither in the folder
    // in the file's place nor beside it, nor where the profile functions put
    // a file named without its folder (the Windows folder).
    DeleteFileW(FilePath().c_str());
    ASSERT_TRUE(CreateDirectoryW(FilePath().c_str(), nullptr));
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring stray = std::wstring(windows) + L"\\marksmith.ini";
    // Makes sure that a file found there later was written by this test.
    ASSERT_EQ(GetFileAttributesW(stray.c_str()), INVALID_FILE_ATTRIBUTES);
    // A value that changes while saving is impossible; the last save below must write this 7 and
    // not the 1 of the earlier file.
    Settings.Starts = 7;
    SaveSettings();
    EXPECT_EQ(FolderEntries(folder_.Path()), std::set<std::wstring>{L"marksmith.ini"});
    EXPECT_TRUE(IsDirectory(FilePath()));
    EXPECT_EQ(FolderEntries(FilePath() + L"\\"), std::set<std::wstring>{});
    EXPECT_EQ(GetFileAttributesW(stray.c_str()), INVALID_FILE_ATTRIBUTES) << "written without its folder";
    // Does nothing when the check above holds. If it fails, this keeps the file from stopping the
    // run with the other folder name at the assertion before the save.
    DeleteFileW(stray.c_str());

    // The failure left nothing behind: once the file can be written, the
    // next save writes every value as it is now, in the order of a new file.
    ASSERT_TRUE(RemoveDirectoryW(FilePath().c_str()));
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(FilePath()),
              "[Options]\r\nMainKey=165\r\nHotKeyLetter=90\r\nStarts=7\r\nActivated=1\r\nKeepLayoutAltGr=1\r\n"
              "[Keyboard]\r\nMinAlphaValue=50\r\n");
}

// Every key of the file as the profile functions read it, section by
// section, without the main program's own keys.
std::multiset<std::wstring> OtherKeys(const std::wstring& file) {
    // The profile functions cut their result short when the buffer is too small. 1 << 21 is
    // 2097152 characters, room for the test's line of 1 << 20 digits together with its key.
    std::wstring names(1 << 16, L'\0'), entries(1 << 21, L'\0');
    names.resize(GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), file.c_str()));
    std::multiset<std::wstring> keys;
    // The names lie one after another, each closed by a null, so a step is the name's length plus
    // 1. For Options and Other the positions are 0 and 8, and 14 ends the loop.
    for (size_t at = 0; at < names.size(); at += wcslen(names.c_str() + at) + 1) {
        const std::wstring section = names.c_str() + at;
        const DWORD length = GetPrivateProfileSectionW(section.c_str(), entries.data(),
                                                       static_cast<DWORD>(entries.size()), file.c_str());
        for (size_t entry = 0; entry < length; entry += wcslen(entries.c_str() + entry) + 1) {
            const std::wstring line = entries.c_str() + entry;
            // A line without an equals sign counts as a key as a whole, since find then returns
            // npos and substr takes everything.
            const std::wstring key = line.substr(0, line.find(L'='));
            bool ours = false;
            for (const SettingKey* setting :
                 {&kMainKey, &kHotKeyLetter, &kStarts, &kActivated, &kKeepLayoutAltGr, &kMinAlphaValue})
                ours = ours || (_wcsicmp(section.c_str(), tk::Widen(setting->Section).c_str()) == 0 &&
                                _wcsicmp(key.c_str(), tk::Widen(setting->Name).c_str()) == 0);
            // The whole line goes in, so a changed value is noticed as well as a lost key, and the
            // multiset also notices when one of several equal lines disappears.
            if (!ours) keys.insert(section + L"/" + line);
        }
    }
    return keys;
}

TEST_P(SettingsFileTest, DamagedFilesLoadAndASaveKeepsEveryOtherKey) {
    // A fixed seed, and remainders instead of the library's distributions, give the same sequence
    // of numbers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto garbage = [&](size_t size) {
        std::string bytes;
        for (size_t i = 0; i < size; ++i) {
            // Printable text and line ends mostly, now and then any byte but NUL.
            const int pick = static_cast<int>(random() % 100);
            // Of 100 picks, 5 give a line end, 3 an opening bracket, 3 an equals sign and 2 a byte
            // from 1 to 255; the other 87 give a character from 32 to 126. The brackets and equals
            // signs make some of the lines look like sections and keys.
            bytes += pick < 5 ? '\n' : pick < 8 ? '[' : pick < 11 ? '=' : pick < 13 ? static_cast<char>(1 + random() % 255)
                                                                                  : static_cast<char>(' ' + random() % 95);
        }
        return bytes;
    };
    struct Case {
        const char* Name;
        std::string File;
    };
    const Case cases[] = {
        {"random text around a section of another program's",
         garbage(3000) + "\r\n[Other]\r\nKeep=this\r\n" + garbage(3000)},
        {"a line of a megabyte", "[Options]\r\nStarts=" + std::string(1 << 20, '7') + "\r\n[Other]\r\nKeep=this\r\n"},
        {"no key of ours", "[Keyboard]\r\nTop=5\r\n[Other]\r\nKeep=this\r\n"},
        {"other keys in our sections", "[Options]\r\nDelivery=2\r\nMainKey=92\r\n[Keyboard]\r\nAlphaBlendValue=80\r\n"},
        {"keys before any section", "Keep=this\r\nStarts=9\r\n[Options]\r\nActivated=0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SettingsFolder = folder_.Path();
        WriteWholeFile(FilePath(), c.File);
        // Read through the profile functions before the program touches the file, so both sides of
        // the later comparison come from the same reading.
        const std::multiset<std::wstring> before = OtherKeys(FilePath());
        Settings = MainSettings{};
        LoadSettings();
        EXPECT_NE(Settings.MainKey, 0);  // loaded: the control key is never 0
        // Changes a value between load and save, so the check at the end compares with a number
        // that the save had to write.
        ++Settings.Starts;
        SaveSettings();
        EXPECT_EQ(OtherKeys(FilePath()), before) << "a key that is not ours changed";
        // Our keys read back as saved.
        MainSettings reread;
        ProfileIniStore store = Store();
        LoadMainSettings(store, reread);
        EXPECT_EQ(reread.Starts, Settings.Starts);
        EXPECT_EQ(reread.Activated, Settings.Activated);
    }
}

// The names are chosen by position because googletest allows only letters, digits and underscores
// in them. A third folder name would need its own branch here, as two equal test names are
// refused.
INSTANTIATE_TEST_SUITE_P(FolderNames, SettingsFileTest, ::testing::Values(L"marksmith-test", kCyrillicName),
                         [](const auto& info) { return info.index == 0 ? "Ascii" : "Cyrillic"; });

}  // namespace
}  // namespace marksmith
