// The English catalogue as the build compiles it: the program's words while an EnglishWords
// lives. Windows made meanwhile speak English.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "words/catalogue.h"
#include "words/tr.h"

class EnglishWords {
 public:
  EnglishWords() {
    std::string problem;
    catalogue_ =
        words::Catalogue::Read(SONOQUILL_LOCALE_DIR "/en/LC_MESSAGES/sonoquill.mo", problem);
    EXPECT_TRUE(catalogue_.has_value()) << problem;
    if (catalogue_) words::Use(&*catalogue_);
  }
  ~EnglishWords() { words::Use(nullptr); }
  EnglishWords(const EnglishWords&) = delete;
  EnglishWords& operator=(const EnglishWords&) = delete;

 private:
  std::optional<words::Catalogue> catalogue_;
};

// Whether `text` (UTF-8) holds a Japanese character: kana, kanji or a full-width form, all of
// which take three bytes.
inline bool HasJapanese(const std::string& text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if ((byte(i) & 0xf0u) != 0xe0u) continue;
    const unsigned code =
        ((byte(i) & 0x0fu) << 12) | ((byte(i + 1) & 0x3fu) << 6) | (byte(i + 2) & 0x3fu);
    if ((code >= 0x3000 && code <= 0x30ff) || (code >= 0x4e00 && code <= 0x9fff) ||
        (code >= 0xff00 && code <= 0xffef)) {
      return true;
    }
  }
  return false;
}
