// libFuzzer target: the settings file's integer and boolean read rules
// against a reference written plainly from the rules' wording (a pattern for
// the form, the standard library for the value).
#include "core/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

namespace {

std::optional<std::int32_t> Reference(const std::string& text) {
    // Leading spaces, one sign, then decimal digits, or hexadecimal digits
    // after "$", "0x", "0X", "x" or "X".
    static const std::regex form("^ *([+-]?)(?:(\\$|0x|0X|x|X)([0-9a-fA-F]+)|([0-9]+))$");
    std::smatch parts;
    if (!std::regex_match(text, parts, form)) return std::nullopt;
    const bool negative = parts[1] == "-";
    if (parts[2].matched) {
        const std::string digits = parts[3].str();
        const size_t first = digits.find_first_not_of('0');
        const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
        if (significant.size() > 8) return std::nullopt;  // more than 32 bits
        std::uint32_t bits = static_cast<std::uint32_t>(std::strtoul(significant.c_str(), nullptr, 16));
        if (negative) bits = ~bits + 1;
        return static_cast<std::int32_t>(bits);
    }
    const std::string digits = parts[4].str();
    const size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
    if (significant.size() > 10) return std::nullopt;
    const long long value = std::strtoll(significant.c_str(), nullptr, 10) * (negative ? -1 : 1);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = Reference(text);
    if (marksmith::ParseIniInt(text) != expected) std::abort();
    // Booleans: an integer, 0 false and any other true; no integer gives the default.
    class OneValue : public marksmith::IniStore {
    public:
        explicit OneValue(std::string value) : value_(std::move(value)) {}
        std::string Read(const char*, const char*) override { return value_; }
        bool Write(const char*, const char*, const std::string&) override { return false; }

    private:
        std::string value_;
    } store(text);
    if (marksmith::ReadBool(store, marksmith::kActivated) != (expected ? *expected != 0 : true)) std::abort();
    return 0;
}
