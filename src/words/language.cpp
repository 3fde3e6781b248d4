/*
 * Finds the user's interface language through a lookup the caller passes in, and sorts it into one
 * of the two languages.
 */
#include "words/language.h"

#include <algorithm>

namespace words {

std::string FirstUiLanguage(const std::function<const char*(const char*)>& environment) {
  const auto value = [&environment](const char* name) {
    const char* v = environment(name);
    return std::string(v != nullptr ? v : "");
  };
  const std::string list = value("LANGUAGE");
  for (std::size_t start = 0; start < list.size();) {
    // An entry runs to the next colon or to the end: "::en:ja" skips two empty entries and gives
    // "en".
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start) return list.substr(start, end - start);
    start = end + 1;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string v = value(name);
    if (!v.empty()) return v;
  }
  return {};
}

Language LanguageOf(const std::string& uiLanguage) {
  // The code is the name up to the first '_', '-', '.' or '@'. "en_GB.UTF-8" gives "en", while
  // "english" stays whole and so is Japanese.
  const std::string code = uiLanguage.substr(0, uiLanguage.find_first_of("_-.@"));
  return code == "en" ? Language::English : Language::Japanese;
}

}  // namespace words
