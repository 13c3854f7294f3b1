#include "UnicodeNamesFile.h"

#include <windows.h>

#include "core/UnicodeNames.h"
#include "toolkit/Handle.h"

namespace marksmith {

namespace {

// The file goes through in pieces this large: the hint program reads it each
// time the layout changes, and keeping its memory small matters more than
// the few more reads (some twenty for today's file).
constexpr DWORD kPieceSize = 16 * 1024;

}  // namespace

std::vector<std::pair<char32_t, std::string>> ReadUnicodeNames(const std::wstring& path,
                                                               std::span<const char32_t> wanted) {
    if (wanted.empty()) return {};
    try {
        const tk::UniqueHandle file = tk::OwnFile(
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        LARGE_INTEGER size{};
        if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > LONGLONG{kMaxUnicodeNamesFileSize})
            return {};
        UnicodeNamesCollector collector(wanted);
        std::vector<std::uint8_t> piece(kPieceSize);
        // A file that grows while it is read stops at the cap, so the loop is bounded.
        for (std::size_t total = 0;;) {
            DWORD got = 0;
            if (!ReadFile(file.Get(), piece.data(), kPieceSize, &got, nullptr)) return {};
            if (got == 0) break;
            total += got;
            if (total > kMaxUnicodeNamesFileSize || !collector.Add({piece.data(), got})) return {};
        }
        return collector.Finish();
    } catch (...) {
        // Out of memory: the names are a help, never a reason to fail.
        return {};
    }
}

}  // namespace marksmith
