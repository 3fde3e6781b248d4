// On demand, not in CI (`cmake --build build --target format_limit`; it writes 8.6 GB and holds
// 4 GiB): a WAV file at the format's limit, a data chunk of 4294967256 bytes of stereo at 48000
// Hz, opens through "開く...", "決定" loads its last, partial second, and "保存..." writes it
// back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_world.h"
#include "support/wav_files.h"

namespace {

constexpr std::uint32_t kDataBytes = 4294967256u;  // the RIFF size, data + 36, fills 32 bits
constexpr std::size_t kPiece = std::size_t{8} << 20;

// The sample at index i of the data: different for every second, and not silence.
std::int16_t SampleAt(std::uint64_t i) {
  const std::uint64_t x = (i * 2654435761u) ^ (i >> 17);
  return static_cast<std::int16_t>(x >> 8);
}

void WriteLimitFile(const std::string& path) {
  Bytes header = RiffBytes({FmtChunk(1, 2, 48000, 16)}, "WAVE", kDataBytes + 36);
  PutLE(header, 0x61746164, 4);  // "data"
  PutLE(header, kDataBytes, 4);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()),
            static_cast<std::streamsize>(header.size()));
  std::vector<std::int16_t> piece(kPiece / 2);
  for (std::uint64_t at = 0; at < kDataBytes; at += kPiece) {
    const std::uint64_t bytes = std::min<std::uint64_t>(kPiece, kDataBytes - at);
    for (std::size_t k = 0; k < bytes / 2; ++k) piece[k] = SampleAt(at / 2 + k);
    out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(bytes));
  }
  ASSERT_TRUE(out.good()) << "no room for the file at the limit";
}

// Compares two files piece by piece; the offset of the first difference, or -1.
std::int64_t FirstDifference(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> p(kPiece), q(kPiece);
  for (std::int64_t at = 0;; at += static_cast<std::int64_t>(kPiece)) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount()) return at + std::min(x.gcount(), y.gcount());
    const auto mismatch = std::mismatch(p.begin(), p.begin() + x.gcount(), q.begin());
    if (mismatch.first != p.begin() + x.gcount()) return at + (mismatch.first - p.begin());
    if (x.gcount() == 0) return -1;
  }
}

TEST(FormatLimit, TheLargestFileOpensLoadsItsLastSecondAndSavesByteForByte) {
  TempDir dir;
  const std::string in = dir.File("limit.wav");
  const std::string out = dir.File("saved.wav");
  WriteLimitFile(in);
  TestWorld w;
  TForm1& f = w.form1;

  w.dialogs.AnswerOpen(in);
  f.K4.Click();
  ASSERT_EQ(w.app.LoadedDataBytes, kDataBytes) << f.Memo1.Lines().back();
  EXPECT_EQ(f.StatusBar1.PanelText(2), "16bit 48000Hz ステレオ");
  const int last = static_cast<int>(kDataBytes / 192000);
  EXPECT_EQ(f.TrackBar1.Max(), last);

  f.TrackBar1.SetPosition(last);
  f.Button5.Click();
  EXPECT_EQ(f.Memo1.Lines()[f.Memo1.Lines().size() - 2], "完了！");
  EXPECT_EQ(w.app.CurrentBlock, last);
  const std::uint64_t start = std::uint64_t{96000} * static_cast<std::uint64_t>(last);
  const std::uint64_t held = kDataBytes / 2 - start;  // the partial second
  for (std::size_t i = 0; i < 96000; ++i) {
    ASSERT_EQ(w.app.BlockSamples[0][i], i < held ? SampleAt(start + i) : 0) << i;
  }

  w.dialogs.AnswerSave({true, out});
  f.K5.Click();
  EXPECT_EQ(f.Memo1.Lines().back(), "出力ファイル：" + out);
  EXPECT_EQ(FirstDifference(in, out), -1);
}

}  // namespace
