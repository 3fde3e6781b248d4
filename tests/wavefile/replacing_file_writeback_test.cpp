// A large save starts the writing out of each step on a thread of its own while the next one is
// written: the file that appears is exactly what was given, and one dropped part way, with that
// thread busy, leaves the old file and no stray file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wav_files.h"
#include "wavefile/replacing_file.h"

namespace {

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + i / 4093);
  return b;
}

TEST(ReplacingFileWriteback, ALargeFileWrittenInManyStepsIsExact) {
  TempDir dir;
  const std::string path = dir.Write("large.wav", Pattern(100));
  // Odd sizes, one large append and many small ones, so that steps end inside appends.
  const Bytes fresh = Pattern((std::size_t{40} << 20) + 12345);
  wavefile::ReplacingFile file;
  file.Create(path);
  file.Reserve(fresh.size());
  const std::size_t half = fresh.size() / 2 + 7;
  file.Append(fresh.data(), half);
  for (std::size_t at = half; at < fresh.size(); at += 40001) {
    file.Append(fresh.data() + at, std::min<std::size_t>(40001, fresh.size() - at));
  }
  ASSERT_TRUE(file.Finish(fresh.size()).ok());
  EXPECT_EQ(ReadBytes(path), fresh);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"large.wav"});
}

TEST(ReplacingFileWriteback, ALargeFileDroppedPartWayLeavesTheOldOne) {
  TempDir dir;
  const Bytes old = Pattern(1000);
  const std::string path = dir.Write("large.wav", old);
  const Bytes fresh = Pattern(std::size_t{40} << 20);
  {
    wavefile::ReplacingFile file;
    file.Create(path);
    file.Append(fresh.data(), fresh.size());
  }
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"large.wav"});
}

}  // namespace
