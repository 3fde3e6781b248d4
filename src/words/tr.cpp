/*
 * Keeps the catalogue in use as an atomic pointer, which the module does not own. Use stores it
 * with release ordering and Tr loads it with acquire, so a thread that sees the pointer also sees
 * the catalogue built before it. Format prints a translated format into a string.
 */
#include "words/tr.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace words {
namespace {

std::atomic<const Catalogue*> current{nullptr};

}  // namespace

void Use(const Catalogue* catalogue) {
  current.store(catalogue, std::memory_order_release);
}

const char* Tr(const char* source) {
  const Catalogue* catalogue = current.load(std::memory_order_acquire);
  if (catalogue == nullptr) return source;
  const char* translated = catalogue->Find(source);
  return translated != nullptr ? translated : source;
}

std::string Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list measure;
  va_copy(measure, args);
  // With a null buffer, vsnprintf only measures. The copy is needed because each va_list is used
  // up by one call. "%d秒" with 12 measures 5: two digits and three UTF-8 bytes.
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    // The +1 leaves room for the NUL vsnprintf writes, which lands on the string's own terminator.
    // A length of zero or below leaves the text empty.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return text;
}

}  // namespace words
