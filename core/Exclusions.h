// Programs in which the control key keeps its ordinary meaning, listed in the
// settings file's section [Exclude], one key each ("game.exe=1"). The program
// never writes the section.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marksmith {

inline constexpr char kExcludeSection[] = "Exclude";

class ExclusionList {
public:
    // The section as the profile functions give it whole: "key=value"
    // entries, each ended by a NUL. A key counts unless its value reads as
    // the integer 0; a value that is no integer counts too.
    static ExclusionList FromSection(std::string_view section);

    // Whether the program with this full path is listed: by its file name, or,
    // for an entry that holds a backslash, by its whole path; letter case of
    // ASCII letters does not matter.
    bool Excludes(std::string_view programPath) const;
    bool Empty() const { return entries_.empty(); }

private:
    std::vector<std::string> entries_;  // lower case
};

}  // namespace marksmith
