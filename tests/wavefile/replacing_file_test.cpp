// The file a save writes appears whole or not at all: a program killed part way leaves the old
// file and no stray file; a link stays a link to the file it names; the replaced file keeps its
// permissions.
#include "wavefile/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "support/wav_files.h"

namespace {

namespace fs = std::filesystem;

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return b;
}

// Replaces `path` with `bytes` and says whether it worked.
bool Replace(const std::string& path, const Bytes& bytes) {
  wavefile::ReplacingFile file;
  file.Create(path);
  file.Append(bytes.data(), bytes.size());
  return file.Finish(bytes.size()).ok();
}

TEST(ReplacingFile, AProgramKilledPartWayLeavesTheOldFileAndNoStrayFile) {
  TempDir dir;
  const Bytes old = Pattern(1000);
  const std::string path = dir.Write("song.wav", old);
  const Bytes fresh = Pattern(24u << 20);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Half the new file written, then the program dies without a word.
    wavefile::ReplacingFile file;
    file.Create(path);
    file.Append(fresh.data(), fresh.size() / 2);
    ::kill(::getpid(), SIGKILL);
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"song.wav"});
}

TEST(ReplacingFile, ALinkStaysALinkToTheFileItNamesWhichIsReplaced) {
  TempDir dir;
  fs::create_directory(dir.path() / "takes");
  const std::string target = dir.Write("takes/take1.wav", Pattern(10));
  fs::create_symlink("takes/take1.wav", dir.path() / "current.wav");
  const Bytes fresh = Pattern(5000);
  ASSERT_TRUE(Replace(dir.File("current.wav"), fresh));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "current.wav"));
  EXPECT_EQ(fs::read_symlink(dir.path() / "current.wav"), "takes/take1.wav");
  EXPECT_EQ(ReadBytes(target), fresh);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"current.wav", "takes"}));
  EXPECT_EQ(fs::directory_iterator(dir.path() / "takes")->path().filename(), "take1.wav");
}

TEST(ReplacingFile, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsualOnes) {
  TempDir dir;
  const std::string kept = dir.Write("kept.wav", Pattern(10));
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  ASSERT_TRUE(Replace(kept, Pattern(100)));
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t mask = ::umask(022);
  ASSERT_TRUE(Replace(dir.File("new.wav"), Pattern(100)));
  ::umask(mask);
  ASSERT_EQ(::stat(dir.File("new.wav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "0666 less the umask, as any new file";
}

}  // namespace
