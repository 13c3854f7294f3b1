// The shipped binaries carry their version resources and manifests.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string BinPath(const char* file) { return std::string("Z:") + MARKSMITH_BIN_DIR + "/" + file; }

TEST(Binaries, CarryVersionResources) {
    for (const char* file : {"marksmith.exe", "crib.en.exe", "keysnare.dll"}) {
        SCOPED_TRACE(file);
        const std::string path = BinPath(file);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::vector<char> data(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 5);
        char* name = nullptr;
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\040904B0\\OriginalFilename",
                                   reinterpret_cast<void**>(&name), &length));
        EXPECT_STREQ(name, file);
    }
}

TEST(Binaries, ProgramsAskForCommonControls6) {
    for (const char* file : {"marksmith.exe", "crib.en.exe"}) {
        SCOPED_TRACE(file);
        HMODULE module = LoadLibraryExA(BinPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
        ASSERT_NE(resource, nullptr);
        std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                             SizeofResource(module, resource));
        EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
        EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
        FreeLibrary(module);
    }
}

}  // namespace
