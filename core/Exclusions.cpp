#include "Exclusions.h"

#include "Settings.h"

namespace marksmith {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

ExclusionList ExclusionList::FromSection(std::string_view section) {
    ExclusionList list;
    while (!section.empty()) {
        const size_t end = section.find('\0');
        const std::string_view entry = section.substr(0, end);
        section.remove_prefix(end == std::string_view::npos ? section.size() : end + 1);
        const size_t equals = entry.find('=');
        const std::string_view key = Trim(entry.substr(0, equals));
        if (key.empty() || key.front() == ';') continue;
        if (equals != std::string_view::npos && ParseIniInt(Trim(entry.substr(equals + 1))) == 0) continue;
        list.entries_.push_back(Lower(key));
    }
    return list;
}

bool ExclusionList::Excludes(std::string_view programPath) const {
    const std::string path = Lower(programPath);
    const size_t slash = path.find_last_of("\\/");
    const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                               : std::string_view(path).substr(slash + 1);
    for (const std::string& entry : entries_)
        if (entry == (entry.find('\\') != std::string::npos ? std::string_view(path) : name)) return true;
    return false;
}

}  // namespace marksmith
