#include "Exclusions.h"

#include "Settings.h"

#include <algorithm>

namespace marksmith {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The parts of a text before and after a place; a place past its end gives
// the whole text and nothing (and nothing throws: the hook library has no
// exceptions).
std::string_view Before(std::string_view text, size_t place) { return {text.data(), std::min(place, text.size())}; }
std::string_view After(std::string_view text, size_t place) {
    return place < text.size() ? std::string_view(text.data() + place + 1, text.size() - place - 1)
                               : std::string_view();
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

template <typename Visit>
bool ExclusionList::AnyEntry(Visit&& visit) const {
    std::string_view rest = section_;
    while (!rest.empty()) {
        const size_t end = rest.find('\0');
        const std::string_view entry = Before(rest, end);
        rest = After(rest, end);
        const size_t equals = entry.find('=');
        const std::string_view key = Trim(Before(entry, equals));
        if (key.empty() || key.front() == ';') continue;
        if (equals != std::string_view::npos && ParseIniInt(Trim(After(entry, equals))) == 0) continue;
        if (visit(key)) return true;
    }
    return false;
}

bool ExclusionList::Empty() const {
    return !AnyEntry([](std::string_view) { return true; });
}

bool ExclusionList::Excludes(std::string_view programPath) const {
    const size_t slash = programPath.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? programPath : After(programPath, slash);
    return AnyEntry([&](std::string_view key) {
        return SameIgnoringCase(key, key.find('\\') != std::string_view::npos ? programPath : name);
    });
}

}  // namespace marksmith
