/*
 * Builds WAV images byte by byte in little-endian order and reads them back. FmtChunk and
 * DataChunk make chunk specs, and RiffBytes wraps them under the RIFF header while honouring any
 * declared sizes, so tests can write inconsistent files. Wave16 chains these for the plain case.
 * PatternSamples gives repeatable data, and the readers pull fields and samples out of files the
 * program wrote.
 */
#include "support/wav_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

void PutLE(Bytes& b, std::uint64_t v, int bytes) {
  // Lowest byte first: 0x1234 with 2 bytes gives 34 12.
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes SamplesLE(const std::vector<std::int16_t>& samples) {
  Bytes b;
  b.reserve(samples.size() * 2);
  // The cast to unsigned keeps the two's-complement bits, so -1 becomes FF FF.
  for (std::int16_t s : samples) PutLE(b, static_cast<std::uint16_t>(s), 2);
  return b;
}

RiffChunkSpec FmtChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                       std::uint16_t bits, std::optional<std::uint32_t> bytesPerSecond) {
  // Align is channels times whole bytes per sample: 8-bit stereo gives 2, 16-bit stereo gives 4,
  // and a bit count under 8 gives 0.
  const std::uint32_t align = channels * (bits / 8u);
  Bytes d;
  PutLE(d, tag, 2);
  PutLE(d, channels, 2);
  PutLE(d, rate, 4);
  // By default the byte rate is rate times align, matching the other fields; passing a value lets
  // a test write a mismatch.
  PutLE(d, bytesPerSecond.value_or(rate * align), 4);
  PutLE(d, align, 2);
  PutLE(d, bits, 2);
  return {"fmt ", d, {}};
}

RiffChunkSpec DataChunk(const std::vector<std::int16_t>& samples) {
  return {"data", SamplesLE(samples), {}};
}

Bytes RiffBytes(const std::vector<RiffChunkSpec>& chunks, const std::string& formType,
                std::optional<std::uint32_t> riffSize) {
  Bytes body(formType.begin(), formType.end());
  for (const RiffChunkSpec& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    // A declared size goes into the header while the real data follows, so a chunk can claim more
    // or less than it holds.
    PutLE(body, c.declaredSize.value_or(static_cast<std::uint32_t>(c.data.size())), 4);
    body.insert(body.end(), c.data.begin(), c.data.end());
    // An odd-sized chunk gets a pad byte that its size field doesn't count, as RIFF requires.
    if (c.data.size() % 2 != 0) body.push_back(0);
  }
  Bytes file{'R', 'I', 'F', 'F'};
  // The RIFF size covers the form type and every chunk with its padding, but not the 8 bytes of
  // "RIFF" and the size itself.
  PutLE(file, riffSize.value_or(static_cast<std::uint32_t>(body.size())), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes Wave16(std::uint16_t channels, std::uint32_t rate, const std::vector<std::int16_t>& samples) {
  return RiffBytes({FmtChunk(1, channels, rate, 16), DataChunk(samples)});
}

std::vector<std::int16_t> PatternSamples(std::size_t n, int seed) {
  std::vector<std::int16_t> s(n);
  // This is a xorshift generator started from a fixed value plus seed, so each seed gives the same
  // samples on every run.
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The low 16 bits, read as signed, give values of both signs.
    s[i] = static_cast<std::int16_t>(x & 0xFFFF);
  }
  return s;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened gives an empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t ReadLE32(const Bytes& b, std::size_t at) {
  // at() throws std::out_of_range when the field runs past the end of the bytes.
  return static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8) |
         (static_cast<std::uint32_t>(b.at(at + 2)) << 16) |
         (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

std::uint16_t ReadLE16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

std::vector<std::int16_t> DataSamples(const Bytes& file) {
  std::vector<std::int16_t> s;
  // This expects the data to start right after a 44-byte header; an odd trailing byte is dropped.
  for (std::size_t i = 44; i + 1 < file.size(); i += 2) {
    s.push_back(static_cast<std::int16_t>(ReadLE16(file, i)));
  }
  return s;
}

std::vector<std::int16_t> Plain(const SampleVector& samples) {
  return {samples.begin(), samples.end()};
}
