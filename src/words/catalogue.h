// The program's words in one language other than the source's: a compiled gettext catalogue
// (.mo), read whole into memory. The program's texts are written in Japanese in the code, and
// those texts are the keys; a catalogue maps each to its translation.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace words {

// Whether `translation`, used as a printf format, takes the same arguments as `source`: each
// argument with the same conversion, in any order ("%2$s … %1$d"). A catalogue whose translation
// of a format asks for other arguments would read past them, so it is refused.
bool SameArguments(std::string_view source, std::string_view translation);

class Catalogue {
 public:
  // The catalogue in `bytes` (the contents of a .mo file); `problem` says why it is refused when
  // it is not a catalogue, holds an offset outside the file, is not in UTF-8, or translates a
  // format into one with other arguments.
  static std::optional<Catalogue> Parse(std::string bytes, std::string& problem);

  // The catalogue in the file at `path`; `problem` says why there is none.
  static std::optional<Catalogue> Read(const std::string& path, std::string& problem);

  // The translation of `source`, or nullptr where the catalogue has none.
  const char* Find(std::string_view source) const;
  std::size_t Size() const { return translations_.size(); }

  Catalogue(Catalogue&&) noexcept = default;
  Catalogue& operator=(Catalogue&&) noexcept = default;

 private:
  Catalogue() = default;
  // The views point into *bytes_, which stays put when the catalogue moves.
  std::unique_ptr<const std::string> bytes_;
  std::unordered_map<std::string_view, const char*> translations_;
};

}  // namespace words
