/*
 * Turns the bytes of a compiled message catalogue into a map from each source text to its
 * translation, and refuses the whole catalogue at the first entry it cannot take. Read accepts
 * only a regular file, reads it whole and hands the bytes to Parse. Parse checks the header words
 * and then walks the source and target string tables in step. The header entry must declare UTF-8,
 * and each translation must take the same printf arguments as its source. The map's views and
 * pointers all point into one heap string the catalogue owns, so they stay valid when the
 * catalogue moves.
 */
#include "words/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace words {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
// kMagic with its four bytes reversed: the file was written in the other byte order, and every
// later word is passed through Swap.
constexpr std::uint32_t kSwappedMagic = 0xde120495;

// Reverses the four bytes of a word, so Swap(kMagic) is kSwappedMagic.
std::uint32_t Swap(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// The conversion of each argument of a printf format, by the argument's number: "%s は %d"
// gives {1: "s", 2: "d"}, and so does "%2$d of %1$s".
std::map<int, std::string> Conversions(std::string_view format) {
  std::map<int, std::string> conversions;
  // The number the next unnumbered conversion takes; every conversion advances it, including one
  // given by position.
  int next = 1;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // "%%" is a literal percent sign and takes no argument; the ++i also leaves i on the first
    // character after the '%'.
    if (++i < format.size() && format[i] == '%') continue;
    std::size_t j = i;
    int position = 0;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
      // The cap keeps a long run of digits from overflowing an int: "%99999999999$d" counts as
      // argument 1000.
      position = std::min(position * 10 + (format[j++] - '0'), 1000);
    }
    int argument = next++;
    // Only digits followed by '$' name a position ("%2$d" gives argument 2, with i moved past the
    // '$'); other digits are a width, scanned again from i below.
    if (j < format.size() && format[j] == '$' && position > 0) {
      argument = position;
      i = j + 1;
    }
    while (i < format.size() && std::strchr("-+ #0'", format[i]) != nullptr) ++i;
    // Flags were skipped just above; width and precision are skipped here and not compared, so
    // "%-5.2f" and "%f" count the same.
    while (i < format.size() &&
           (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '.')) {
      ++i;
    }
    std::string conversion;
    // Length modifiers stay part of the conversion, so "%ld" and "%d" differ.
    while (i < format.size() && std::strchr("hlLqjzt", format[i]) != nullptr) {
      conversion += format[i++];
    }
    if (i < format.size()) conversion += format[i];  // '*' too: it takes an argument of its own
    // Appending means an argument used twice, as in "%1$s %1$s", maps to "ss", and the translation
    // must use it twice as well.
    conversions[argument] += conversion;
  }
  return conversions;
}

}  // namespace

// The maps must match key for key, so a translation that drops or adds an argument is refused too.
bool SameArguments(std::string_view source, std::string_view translation) {
  return Conversions(source) == Conversions(translation);
}

std::optional<Catalogue> Catalogue::Parse(std::string bytes, std::string& problem) {
  const std::size_t size = bytes.size();
  // The header words read below, at offsets 0 to 16, all lie within the first 28 bytes.
  if (size < 28) {
    problem = "too short for a message catalogue";
    return std::nullopt;
  }
  const char* data = bytes.data();
  // memcpy reads a word at any offset, aligned or not; `data` is captured by reference because it
  // is pointed at the moved buffer further down.
  const auto word = [&data](std::size_t at, bool swapped) {
    std::uint32_t v = 0;
    std::memcpy(&v, data + at, sizeof v);
    return swapped ? Swap(v) : v;
  };
  const std::uint32_t magic = word(0, false);
  if (magic != kMagic && magic != kSwappedMagic) {
    problem = "not a compiled message catalogue (.mo)";
    return std::nullopt;
  }
  const bool swapped = magic == kSwappedMagic;
  // Only a revision word whose upper 16 bits are zero passes; the lower half may hold anything.
  if (word(4, swapped) >> 16 != 0) {
    problem = "a message catalogue of an unknown revision";
    return std::nullopt;
  }
  const std::size_t count = word(8, swapped);
  const std::size_t sources = word(12, swapped);
  const std::size_t targets = word(16, swapped);
  // Each table holds count entries of 8 bytes, and dividing keeps count * 8 from overflowing: with
  // size 100 and a table at 60, count may be at most 5. Checking sources and targets against size
  // first keeps the subtractions from wrapping.
  if (sources > size || targets > size || count > (size - sources) / 8 ||
      count > (size - targets) / 8) {
    problem = "its string tables run past the end of the file";
    return std::nullopt;
  }

  Catalogue catalogue;
  catalogue.bytes_ = std::make_unique<const std::string>(std::move(bytes));
  const char* base = catalogue.bytes_->data();
  // After the move, `bytes` no longer holds the contents, so the words must be read from the
  // catalogue's own copy.
  data = base;
  // Each string is a length and an offset; the length leaves out the NUL the file must hold.
  const auto string_at = [&](std::size_t table, std::size_t i) -> std::optional<std::string_view> {
    const std::size_t length = word(table + 8 * i, swapped);
    const std::size_t offset = word(table + 8 * i + 4, swapped);
    // Testing offset first keeps size - offset from wrapping; the NUL must then lie inside the
    // file: with size 40 and offset 30, length can be at most 9, with the NUL at 39.
    if (offset > size || length >= size - offset || base[offset + length] != '\0') {
      return std::nullopt;
    }
    return std::string_view(base + offset, length);
  };
  bool utf8 = false;
  // The first entry that fails refuses the whole catalogue, with nothing kept.
  for (std::size_t i = 0; i < count; ++i) {
    const auto source = string_at(sources, i);
    const auto target = string_at(targets, i);
    if (!source || !target) {
      problem = "string " + std::to_string(i) + " lies outside the file";
      return std::nullopt;
    }
    // An empty source marks the header entry; with several, the last one decides utf8.
    if (source->empty()) {
      utf8 = target->find("charset=UTF-8") != std::string_view::npos;
      continue;
    }
    // An untranslated entry never shows as an empty text.
    if (target->empty()) continue;
    if (!SameArguments(*source, *target)) {
      problem = "the translation of \"" + std::string(*source) + "\" takes other arguments";
      return std::nullopt;
    }
    // The target's data is NUL-terminated, as string_at checked, so Find can return it as a C
    // string. Of duplicate sources, emplace keeps the first.
    catalogue.translations_.emplace(*source, target->data());
  }
  // A catalogue with no header entry is refused too, since utf8 then stays false.
  if (!utf8) {
    problem = "its header does not say charset=UTF-8";
    return std::nullopt;
  }
  return catalogue;
}

std::optional<Catalogue> Catalogue::Read(const std::string& path, std::string& problem) {
  std::error_code ec;
  // Only a regular file: a named pipe in its place would block the start.
  if (!std::filesystem::is_regular_file(path, ec)) {
    problem = ec ? ec.message() : "not a regular file";
    // A missing file is reported as just "missing", replacing the system's message.
    if (ec == std::errc::no_such_file_or_directory) problem = "missing";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The stream is in a failed state here if the file could not be opened.
  if (!in) {
    problem = "cannot be read";
    return std::nullopt;
  }
  return Parse(std::move(bytes).str(), problem);
}

const char* Catalogue::Find(std::string_view source) const {
  const auto found = translations_.find(source);
  return found == translations_.end() ? nullptr : found->second;
}

}  // namespace words
