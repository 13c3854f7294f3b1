// Programs in which the control key keeps its ordinary meaning, listed in the
// settings file's section [Exclude], one key each ("game.exe=1"). The program
// never writes the section.
#pragma once

#include <string_view>

namespace marksmith {

inline constexpr char kExcludeSection[] = "Exclude";

// A view of the section as the profile functions give it whole: "key=value"
// entries, each ended by a NUL. It allocates nothing, so the hook library can
// use it; the caller keeps the text.
class ExclusionList {
public:
    ExclusionList() = default;
    explicit ExclusionList(std::string_view section) : section_(section) {}

    // Whether the program with this full path is listed: by its file name, or,
    // for an entry that holds a backslash, by its whole path; letter case of
    // ASCII letters does not matter. An entry counts unless its value reads
    // as the integer 0; a value that is no integer counts too.
    bool Excludes(std::string_view programPath) const;
    bool Empty() const;

private:
    template <typename Visit>
    bool AnyEntry(Visit&& visit) const;

    std::string_view section_;
};

}  // namespace marksmith
