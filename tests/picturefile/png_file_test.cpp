// The PNG reader against files made to hurt it: chunks that claim more bytes than the file holds,
// text that inflates to hundreds of megabytes, paths that are no files. Each read runs in a child
// process, so that one that blocks or swells shows as such instead of stalling or starving the
// tests; and every colour type a paint program may write comes out as the same RGBA pixels.
#include "picturefile/png_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// "(r, g, b, a)", to compare and show pixels.
std::string Show(const gdi::RgbaPixel& p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
         ", " + std::to_string(p.a) + ")";
}

void PutBigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk; `declared` stands in for its true length when given.
Bytes Chunk(const std::string& type, const Bytes& data,
            std::optional<std::uint32_t> declared = std::nullopt) {
  Bytes out;
  PutBigEndian(out, declared.value_or(static_cast<std::uint32_t>(data.size())));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out,
               static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

Bytes Signature() {
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

Bytes Header(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colourType) {
  Bytes data;
  PutBigEndian(data, w);
  PutBigEndian(data, h);
  data.insert(data.end(), {depth, colourType, 0, 0, 0});
  return Chunk("IHDR", data);
}

Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// A whole PNG file: `rows` are the unfiltered scanlines, `extra` chunks go before the data.
Bytes Png(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colourType,
          const std::vector<Bytes>& rows, const std::vector<Bytes>& extra = {}) {
  Bytes file = Signature();
  const Bytes header = Header(w, h, depth, colourType);
  file.insert(file.end(), header.begin(), header.end());
  for (const Bytes& chunk : extra) file.insert(file.end(), chunk.begin(), chunk.end());
  Bytes raw;
  for (const Bytes& row : rows) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), row.begin(), row.end());
  }
  for (const Bytes& chunk : {Chunk("IDAT", Deflated(raw)), Chunk("IEND", {})}) {
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

// What a read did in a child process. Plain data: it comes back through a pipe.
struct ChildRead {
  bool finished = false;  // false: it blocked until the alarm, or crashed
  bool ok = false;
  wavefile::Fault fault{};
  wavefile::ImageFault image{};
  wavefile::FileKind kind{};
  char chunk[8] = {};
  char text[256] = {};
  long peakGrowthKb = 0;  // how far the resident memory rose above what it was at the start
  gdi::RgbaPixel firstPixel{};
};

ChildRead ReadInChild(const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(10);
    ChildRead r;
    r.finished = true;
    {
      const wavefile::Result<gdi::RgbaImage> read =
          picturefile::ReadPng(path, [](int w, int h) { return w <= 510 && h <= 2400; });
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      r.peakGrowthKb = usage.ru_maxrss;
      r.ok = read.ok();
      if (read) {
        r.firstPixel = read.value().pixels.front();
      } else {
        r.fault = read.error().fault;
        r.image = read.error().image;
        r.kind = read.error().kind;
        std::strncpy(r.chunk, read.error().chunk.c_str(), sizeof r.chunk - 1);
        std::strncpy(r.text, read.error().Text().c_str(), sizeof r.text - 1);
      }
    }
    const ssize_t written = ::write(fds[1], &r, sizeof r);
    ::_exit(written == sizeof r ? 0 : 1);
  }
  ::close(fds[1]);
  // The child's peak starts at what it shares with this process at the fork.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const long start = usage.ru_maxrss;
  ChildRead r{};
  const ssize_t got = ::read(fds[0], &r, sizeof r);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got != sizeof r) return {};
  r.peakGrowthKb -= start;
  return r;
}

constexpr long kAllowanceKb = 16 * 1024;

TEST(PngFile, AChunkThatClaimsMoreThanTheFileHoldsIsRefusedWithoutBeingHeld) {
  TempDir dir;
  // 64 bytes: a strip's header, then a chunk that says it holds 2 GiB.
  for (const std::string type : {"tEXt", "zTXt", "iTXt", "sPLT"}) {
    SCOPED_TRACE(type);
    Bytes file = Signature();
    const Bytes header = Header(510, 2400, 8, 6);
    file.insert(file.end(), header.begin(), header.end());
    PutBigEndian(file, 0x7FFFFFFF);
    file.insert(file.end(), type.begin(), type.end());
    file.resize(64, 'x');
    const ChildRead r = ReadInChild(dir.Write(type + ".png", file));
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.fault, wavefile::Fault::NotPng) << r.text;
    EXPECT_EQ(r.image, wavefile::ImageFault::ChunkPastEnd) << r.text;
    EXPECT_EQ(r.chunk, type);
    EXPECT_LT(r.peakGrowthKb, kAllowanceKb);
  }
}

TEST(PngFile, LargeTextInAGoodImageIsSkippedUnheld) {
  TempDir dir;
  // 64 MiB of text squeezed into 64 KiB, which would pass the allowance four times over if it
  // were inflated, and 2 MiB of plain text. The image itself is read.
  Bytes ztxt = {'b', 'o', 'm', 'b', 0, 0};
  const Bytes inflated = Deflated(Bytes(std::size_t{64} << 20, 'a'));
  ztxt.insert(ztxt.end(), inflated.begin(), inflated.end());
  Bytes text = {'n', 'o', 't', 'e', 0};
  text.resize(std::size_t{2} << 20, 'b');
  const std::vector<Bytes> rows(240, Bytes(510 * 4, 0x40));
  const Bytes file = Png(510, 240, 8, 6, rows, {Chunk("zTXt", ztxt), Chunk("tEXt", text)});

  const ChildRead r = ReadInChild(dir.Write("text.png", file));
  ASSERT_TRUE(r.finished);
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_EQ(Show(r.firstPixel), Show({0x40, 0x40, 0x40, 0x40}));
  EXPECT_LT(r.peakGrowthKb, 510 * 240 * 4 / 1024 + kAllowanceKb);
}

TEST(PngFile, WhatIsNoRegularFileIsRefusedAtOnceAndSaysWhatItIs) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    wavefile::FileKind kind;
    std::string words;
  } cases[] = {
      {fifo, wavefile::FileKind::NamedPipe, "a named pipe, not a regular file"},
      {"/dev/zero", wavefile::FileKind::Device, "a device, not a regular file"},
      {dir.path().string(), wavefile::FileKind::Directory, "a directory, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ChildRead r = ReadInChild(c.path);
    ASSERT_TRUE(r.finished) << "the read blocked";
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.fault, wavefile::Fault::CannotOpen);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(std::string(r.text), "cannot open " + c.path + ": " + c.words);
  }
}

TEST(PngFile, EachRefusalSaysWhichCheckFailed) {
  TempDir dir;
  const std::vector<Bytes> rows(2, Bytes(2 * 4, 0));
  Bytes whole = Png(2, 2, 8, 6, rows);
  Bytes cut(whole.begin(), whole.end() - 20);  // into the data chunk
  Bytes broken = whole;
  broken[broken.size() - 20] ^= 0xFF;  // the compressed rows
  Bytes headless = Signature();
  const Bytes end = Chunk("IEND", {});
  headless.insert(headless.end(), end.begin(), end.end());
  const struct {
    std::string name;
    Bytes bytes;
    wavefile::ImageFault image;
    std::string chunk;
  } cases[] = {
      {"empty.png", {}, wavefile::ImageFault::Empty, ""},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, wavefile::ImageFault::NoSignature, ""},
      {"cut.png", cut, wavefile::ImageFault::ChunkPastEnd, "IDAT"},
      {"broken.png", broken, wavefile::ImageFault::Damaged, ""},
      {"headless.png", headless, wavefile::ImageFault::Damaged, "IHDR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    const wavefile::Result<gdi::RgbaImage> read =
        picturefile::ReadPng(path, [](int, int) { return true; });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().fault, wavefile::Fault::NotPng);
    EXPECT_EQ(read.error().image, c.image) << read.error().Text();
    EXPECT_EQ(read.error().chunk, c.chunk);
    EXPECT_NE(read.error().Text().find(path), std::string::npos);
  }
}

TEST(PngFile, EveryColourTypeComesOutAsTheSameRgbaPixels) {
  TempDir dir;
  const Bytes palette = Chunk("PLTE", {0, 0, 0, 10, 20, 30});
  const Bytes paletteAlpha = Chunk("tRNS", {255, 128});
  const Bytes greyKey = Chunk("tRNS", {0, 0x40});
  const struct {
    std::string name;
    std::uint8_t depth;
    std::uint8_t colourType;
    Bytes row;  // two pixels
    std::vector<Bytes> extra;
    gdi::RgbaPixel first, second;
  } cases[] = {
      {"grey1", 1, 0, {0b0100'0000}, {}, {0, 0, 0, 255}, {255, 255, 255, 255}},
      {"grey8", 8, 0, {0x40, 0xC0}, {}, {0x40, 0x40, 0x40, 255}, {0xC0, 0xC0, 0xC0, 255}},
      {"grey8 key", 8, 0, {0x40, 0xC0}, {greyKey}, {0x40, 0x40, 0x40, 0}, {0xC0, 0xC0, 0xC0, 255}},
      {"grey16",
       16,
       0,
       {0x40, 0x40, 0xFF, 0xFF},
       {},
       {0x40, 0x40, 0x40, 255},
       {255, 255, 255, 255}},
      {"grey alpha",
       8,
       4,
       {0x10, 0x80, 0x20, 0xFF},
       {},
       {0x10, 0x10, 0x10, 0x80},
       {0x20, 0x20, 0x20, 255}},
      {"rgb8", 8, 2, {1, 2, 3, 4, 5, 6}, {}, {1, 2, 3, 255}, {4, 5, 6, 255}},
      {"rgb16",
       16,
       2,
       {1, 1, 2, 2, 3, 3, 0xFF, 0xFF, 0, 0, 0x80, 0x80},
       {},
       {1, 2, 3, 255},
       {255, 0, 0x80, 255}},
      {"rgba8", 8, 6, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {1, 2, 3, 4}, {5, 6, 7, 8}},
      {"palette", 8, 3, {0, 1}, {palette, paletteAlpha}, {0, 0, 0, 255}, {10, 20, 30, 128}},
      {"palette2", 2, 3, {0b0001'0000}, {palette}, {0, 0, 0, 255}, {10, 20, 30, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        dir.Write("image.png", Png(2, 1, c.depth, c.colourType, {c.row}, c.extra));
    const wavefile::Result<gdi::RgbaImage> read =
        picturefile::ReadPng(path, [](int, int) { return true; });
    ASSERT_TRUE(read) << read.error().Text();
    ASSERT_EQ(read.value().pixels.size(), 2u);
    EXPECT_EQ(Show(read.value().pixels[0]), Show(c.first));
    EXPECT_EQ(Show(read.value().pixels[1]), Show(c.second));
  }
}

}  // namespace
