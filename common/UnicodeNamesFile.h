// The names file beside the programs: Unicode's name of every named
// character outside the ranges whose names are generated, built by tools/
// from the Unicode Character Database. Read as untrusted input.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace marksmith {

inline constexpr wchar_t kUnicodeNamesFileName[] = L"unicode-names.bin";

// Unicode's names (UTF-8, as Unicode spells them: "EM DASH") of those of
// `wanted` that the file names, in the order of `wanted`. A file that is
// missing, too large or damaged in any way gives none; never a crash.
std::vector<std::pair<char32_t, std::string>> ReadUnicodeNames(const std::wstring& path,
                                                               std::span<const char32_t> wanted);

}  // namespace marksmith
