/*
 * Picks English or Japanese from the user's first interface language. For English, it loads the
 * message catalogue from the locale folder, and falls back to Japanese when that cannot be read or
 * is empty.
 */
#include "desktop/program_language.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "words/catalogue.h"
#include "words/tr.h"

namespace desktop {
namespace {

constexpr char kDomain[] = "sonoquill";

std::string LocaleFolder() {
  if (const char* set = std::getenv("SONOQUILL_LOCALEDIR"); set != nullptr && *set != '\0') {
    return set;
  }
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without the program's own path, the system-wide folder is used.
  if (ec) return "/usr/share/locale";
  // /opt/sq/bin/sonoquill gives /opt/sq/share/locale.
  return (program.parent_path().parent_path() / "share" / "locale").string();
}

}  // namespace

words::Language UseProgramLanguage(std::ostream& err) {
  const words::Language language =
      words::LanguageOf(words::FirstUiLanguage([](const char* name) { return std::getenv(name); }));
  // Every language other than English gets the Japanese source texts.
  if (language != words::Language::English) return words::Language::Japanese;
  const std::string path = LocaleFolder() + "/en/LC_MESSAGES/" + kDomain + ".mo";
  std::string problem;
  // The program's words live as long as the program.
  static std::optional<words::Catalogue> english;
  english = words::Catalogue::Read(path, problem);
  // An empty catalogue counts as unreadable.
  if (english && english->Size() == 0) {
    english.reset();
    problem = "it holds no translations";
  }
  if (!english) {
    err << "Sonoquill: the English texts cannot be read (" << path << ": " << problem
        << "); the program speaks Japanese\n";
    return words::Language::Japanese;
  }
  words::Use(&*english);
  return words::Language::English;
}

}  // namespace desktop
