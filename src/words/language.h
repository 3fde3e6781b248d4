// The language the program speaks, chosen once at start from the user's interface languages.
#pragma once

#include <functional>
#include <string>

namespace words {

enum class Language { Japanese, English };

// The first of the user's interface languages, read as Qt reads them: the first entry of
// LANGUAGE (a colon-separated list; empty entries do not count), else LC_ALL, LC_MESSAGES or
// LANG, the first one set.
std::string FirstUiLanguage(const std::function<const char*(const char*)>& environment);

// English for "en" and "en_*" (whatever the encoding or modifier); Japanese for everything else,
// "C", "POSIX" and an unknown or empty name included.
Language LanguageOf(const std::string& uiLanguage);

}  // namespace words
