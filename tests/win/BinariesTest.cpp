// The shipped binaries carry their version resources and manifests.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The build passes its output directory without a drive, so the Z: in front turns it into a
// Windows path on the drive where Wine, by default, maps the host's root.
std::string BinPath(const char* file) { return std::string("Z:") + MARKSMITH_BIN_DIR + "/" + file; }

TEST(Binaries, CarryVersionResources) {
    for (const char* file : {"marksmith.exe", "crib.en.exe", "keysnare.dll"}) {
        SCOPED_TRACE(file);
        const std::string path = BinPath(file);
        DWORD ignored = 0;
        // A size of 0 means the file has no version resource, so the check below also keeps the
        // buffer from being empty.
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::vector<char> data(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block is the fixed part of the resource. The pointer returned points into data,
        // not to a copy, so data has to outlive its use.
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        // The high word holds the major and the low word the minor number: 0x00010005 reads as 1
        // and 5. A new program version has to be entered here too.
        EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 5);
        char* name = nullptr;
        // The path names the US English, Unicode string table (0409, 04B0). The strings in a table
        // of any other language would not be found.
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\040904B0\\OriginalFilename",
                                   reinterpret_cast<void**>(&name), &length));
        EXPECT_STREQ(name, file);
    }
}

TEST(Binaries, ProgramsAskForCommonControls6) {
    for (const char* file : {"marksmith.exe", "crib.en.exe"}) {
        SCOPED_TRACE(file);
        // Mapped as data, the program is not run and its imports are not resolved. Only its
        // resources can be read.
        HMODULE module = LoadLibraryExA(BinPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        // Type 24 is RT_MANIFEST, and 1 is the id under which Windows looks for a program's own
        // manifest.
        HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
        ASSERT_NE(resource, nullptr);
        // The resource has no terminating null, so its length comes from SizeofResource. The copy
        // stays valid after FreeLibrary.
        std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                             SizeofResource(module, resource));
        EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
        EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
        FreeLibrary(module);
    }
}

TEST(Binaries, ProgramsCarryTheirIconInTheSizesTheShellAsksFor) {
    for (const char* file : {"marksmith.exe", "crib.en.exe"}) {
        SCOPED_TRACE(file);
        HMODULE module = LoadLibraryExA(BinPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
        ASSERT_NE(group, nullptr);
        // The group: three words (reserved, type, count), then 14 bytes per
        // picture, the first of them its width (0 meaning 256).
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        // The count is the third word, at bytes 4 and 5, so the entries begin at byte 6. The width
        // of picture 2, for example, is at 6 + 14 * 2 = 34.
        const WORD count = *reinterpret_cast<const WORD*>(data + 4);
        std::vector<int> widths;
        for (WORD i = 0; i < count; ++i) widths.push_back(data[6 + 14 * i] ? data[6 + 14 * i] : 256);
        // Sorted, the order of the pictures does not matter, but a missing, additional or repeated
        // size still fails.
        std::sort(widths.begin(), widths.end());
        EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 48, 256}));
        FreeLibrary(module);
    }
}

TEST(Binaries, HintProgramEmbedsTheCommittedKeyboardPicture) {
    HMODULE module = LoadLibraryExA(BinPath("crib.en.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC resource = FindResourceA(module, "KbdImg", MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_NE(resource, nullptr);
    const std::string embedded(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                               SizeofResource(module, resource));
    std::ifstream in(std::string("Z:") + MARKSMITH_KBDIMG, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 14u);
    // A bitmap file starts with a 14-byte BITMAPFILEHEADER, which a bitmap resource leaves out.
    // The rest must agree byte for byte.
    EXPECT_TRUE(embedded == file.substr(14)) << "the resource is the file without its file header";
    FreeLibrary(module);

    // Loaded as the hint window loads it, by name in any letter case.
    HMODULE program = LoadLibraryExA(BinPath("crib.en.exe").c_str(), nullptr, 0x20 /* AS_IMAGE_RESOURCE */);
    ASSERT_NE(program, nullptr);
    HBITMAP bitmap = LoadBitmapA(program, "KBDIMG");
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 593);
    EXPECT_EQ(info.bmHeight, 208);
    DeleteObject(bitmap);
    FreeLibrary(program);
}

}  // namespace
