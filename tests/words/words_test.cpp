/*
 * Tests the words library, which picks English or Japanese from a locale name, finds the first UI
 * language from environment variables, parses a compiled gettext catalogue and translates through
 * it. The Japanese texts are the source keys and English comes from the catalogue built with the
 * program, read from its locale directory. Use installs a catalogue for Tr and Format
 * process-wide, so the test that calls it puts nullptr back before it ends. Broken catalogues, and
 * those whose translated formats take other arguments, are refused with a reason.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "words/catalogue.h"
#include "words/language.h"
#include "words/tr.h"

namespace {

using words::Language;

// English needs "en" alone or followed by a separator, as in "en_US", "en-AU" and "en_GB@euro";
// "eng" shows that a longer word starting en does not count, and C, POSIX, the empty name and
// every other language fall to Japanese.
TEST(Language, EnglishOnlyForEnglishNames) {
  const std::map<std::string, Language> cases = {
      {"en", Language::English},
      {"en_US.UTF-8", Language::English},
      {"en_GB@euro", Language::English},
      {"en-AU", Language::English},
      {"ja_JP.UTF-8", Language::Japanese},
      {"C", Language::Japanese},
      {"C.UTF-8", Language::Japanese},
      {"POSIX", Language::Japanese},
      {"de_DE.UTF-8", Language::Japanese},
      {"eng", Language::Japanese},
      {"", Language::Japanese},
      {"xx_unknown", Language::Japanese},
  };
  for (const auto& [name, language] : cases) {
    EXPECT_EQ(words::LanguageOf(name), language) << name;
  }
}

// The cases show a non-empty LANGUAGE winning with its first non-empty colon entry; an empty
// LANGUAGE or LC_ALL is passed over for LC_ALL or LC_MESSAGES before LANG; ":" with no entry falls
// to LANG; and nothing set gives "".
TEST(Language, TheFirstUiLanguageIsReadAsQtReadsIt) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string first;
  };
  const Case cases[] = {
      {{{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}, "ja"},  // forcing Japanese
      {{{"LANGUAGE", ""}, {"LC_ALL", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, "en_US.UTF-8"},
      {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "C.UTF-8"}}, "en_GB.UTF-8"},
      {{{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, "en_US.UTF-8"},
      {{{"LANGUAGE", "::en_GB:ja"}, {"LANG", "C"}}, "en_GB"},
      {{{"LANGUAGE", ":"}, {"LANG", "C"}}, "C"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The lookup is passed in, so each case supplies its own environment and never touches the
    // process one.
    const std::string first = words::FirstUiLanguage([&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      // nullptr stands for an unset variable; the c_str pointer stays good because the case's map
      // outlives the call.
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(first, c.first);
  }
}

// A catalogue that cannot be opened reads as an empty string, which Parse refuses, as the "empty"
// case shows.
std::string BuiltEnglishCatalogue() {
  std::ifstream in(SONOQUILL_LOCALE_DIR "/en/LC_MESSAGES/sonoquill.mo", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Catalogue, TheBuiltCatalogueGivesTheEnglishWordsAndFormats) {
  std::string problem;
  const auto english = words::Catalogue::Parse(BuiltEnglishCatalogue(), problem);
  ASSERT_TRUE(english.has_value()) << problem;
  // Find gives nullptr for a text it lacks, while Tr falls back to the source text itself.
  EXPECT_STREQ(english->Find("生成"), "Generate");
  EXPECT_EQ(english->Find("どこにもない文"), nullptr);

  // Without the Use(nullptr) that follows, the English catalogue would stay installed for every
  // later test.
  words::Use(&*english);
  EXPECT_STREQ(words::Tr("決定"), "Confirm");
  EXPECT_EQ(words::Format(words::Tr("再生位置 %d秒"), 12), "Position 12s");
  EXPECT_STREQ(words::Tr("どこにもない文"), "どこにもない文");
  words::Use(nullptr);
  EXPECT_EQ(words::Format(words::Tr("再生位置 %d秒"), 12), "再生位置 12秒");
}

TEST(Catalogue, ABrokenCatalogueIsRefusedWithItsReason) {
  const std::string good = BuiltEnglishCatalogue();
  // More than 28 bytes means the whole gettext header is there; the word at offset 12, read below
  // in host byte order, is where the table of source strings begins.
  ASSERT_GT(good.size(), 28u);
  std::uint32_t sources = 0;  // where the table of source strings starts
  std::memcpy(&sources, good.data() + 12, sizeof sources);
  // Gives a copy of the good catalogue with one 32-bit word overwritten.
  const auto withWord = [&good](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  std::string otherArguments = good;
  const std::size_t position = otherArguments.find("Position %ds");
  ASSERT_NE(position, std::string::npos);
  // Same-length replacements keep every offset in the file valid, so only the format's argument
  // type differs, and below only the charset.
  otherArguments.replace(position, 12, "Position %ss");
  std::string noCharset = good;
  const std::size_t charset = noCharset.find("charset=UTF-8");
  ASSERT_NE(charset, std::string::npos);
  noCharset.replace(charset, 13, "charset=ASCII");
  const std::map<std::string, std::string> cases = {
      {"empty", ""},
      {"cut after the header", good.substr(0, 40)},
      {"not a catalogue", std::string(64, 'x')},
      {"tables past the end", withWord(12, 0x7fffffff)},
      {"a string past the end", withWord(sources + 4, static_cast<std::uint32_t>(good.size()))},
      {"not UTF-8", noCharset},
      {"a format translated with other arguments", otherArguments},
  };
  for (const auto& [what, bytes] : cases) {
    std::string problem;
    EXPECT_FALSE(words::Catalogue::Parse(bytes, problem).has_value()) << what;
    EXPECT_FALSE(problem.empty()) << what;
  }
  std::string problem;
  // A missing file gives false with the reason "missing".
  EXPECT_FALSE(words::Catalogue::Read(SONOQUILL_TEST_TMP "/no such catalogue.mo", problem));
  EXPECT_EQ(problem, "missing");
}

TEST(Catalogue, ATranslatedFormatMustTakeTheSameArguments) {
  struct Case {
    const char* source;
    const char* translation;
    bool same;
  };
  const Case cases[] = {
      {"再生位置 %d秒", "Position %ds", true},
      {"%s のチャンク「%s」", "The chunk \"%2$s\" of %1$s", true},
      {"%d%% 完了...", "%d%% done...", true},
      {"%lld バイト", "%lld bytes", true},
      {"文", "Text", true},
      {"再生位置 %d秒", "Position %s", false},
      {"%s は %d", "%s", false},
      {"%s", "%s %s", false},
      {"%d%% 完了...", "%d% done", false},
      {"%lld バイト", "%d bytes", false},
      {"%d 個", "%*d items", false},
  };
  // In the cases, numbered arguments match when the types line up by number, %% takes no argument,
  // length modifiers must agree (%lld is not %d), a * width adds an argument, and a lone % starts
  // another conversion.
  for (const Case& c : cases) {
    EXPECT_EQ(words::SameArguments(c.source, c.translation), c.same)
        << c.source << " / " << c.translation;
  }
}

}  // namespace
