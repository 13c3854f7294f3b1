// The languages of the interface and how one is chosen: the settings file's
// [Options] Language when it names one, otherwise the user's Windows display
// language.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace marksmith {

enum class Language { English, Russian };

inline constexpr Language kLanguages[] = {Language::English, Language::Russian};

// "en" or "ru" in any letter case; anything else (empty included) is no choice.
std::optional<Language> LanguageFromSetting(std::string_view text);

// The stored choice, else Russian when the display language's primary
// language (the low ten bits of a LANGID) is Russian, else English.
Language ChooseLanguage(std::string_view setting, std::uint16_t displayLanguage);

}  // namespace marksmith
