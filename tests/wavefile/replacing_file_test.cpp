// The file a save writes appears whole or not at all: a program killed part way leaves the old
// file and no stray file; a link stays a link to the file it names; the replaced file keeps its
// permissions.
#include "wavefile/replacing_file.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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

// Every entry under `root`, links as "name -> target", files as "name", folders as "name/".
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().lexically_relative(root).string();
    if (e.is_symlink()) {
      entries.push_back(name + " -> " + fs::read_symlink(e.path()).string());
    } else {
      entries.push_back(name + (e.is_directory() ? "/" : ""));
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A save onto a link whose file does not exist yet makes that file, where the system would look
// for it: relative to the folder of each link, through chains. The links stay as they are.
TEST(ReplacingFile, ASaveOntoADanglingLinkMakesTheFileItNames) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // made in this order
    std::string made;                                        // the file that appears
  } cases[] = {
      {"a link into a folder", {{"current.wav", "takes/new.wav"}}, "takes/new.wav"},
      {"a chain, each link relative to its own folder",
       {{"links/b.wav", "../takes/new.wav"}, {"current.wav", "links/b.wav"}},
       "takes/new.wav"},
      {"a link to an absolute name", {{"current.wav", "@/takes/new.wav"}}, "takes/new.wav"},
      {"a link beside its file", {{"takes/current.wav", "new.wav"}}, "takes/new.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.path() / "takes");
    fs::create_directory(dir.path() / "links");
    std::vector<std::string> expected{"links/", "takes/", c.made};
    for (const auto& [link, target] : c.links) {
      // "@" stands for the test's folder, which differs from run to run.
      const std::string to =
          target.starts_with("@") ? dir.path().string() + target.substr(1) : target;
      fs::create_symlink(to, dir.path() / link);
      expected.push_back(link + " -> " + to);
    }
    std::sort(expected.begin(), expected.end());
    const std::string first = c.links.back().first;
    const Bytes fresh = Pattern(5000);
    ASSERT_TRUE(Replace(dir.File(first), fresh));
    EXPECT_EQ(ReadBytes(dir.File(c.made)), fresh);
    EXPECT_EQ(Tree(dir.path()), expected);
  }
}

// Where the link leads nowhere that can hold a file, the save fails as any save into a missing
// folder does, and nothing changes.
TEST(ReplacingFile, ASaveOntoALinkIntoAMissingFolderOrALoopFailsAndChangesNothing) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;
    int error;
  } cases[] = {
      {"a missing folder", {{"current.wav", "nowhere/new.wav"}}, ENOENT},
      {"a loop", {{"a.wav", "b.wav"}, {"b.wav", "a.wav"}}, ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [link, target] : c.links) fs::create_symlink(target, dir.path() / link);
    const std::vector<std::string> before = Tree(dir.path());
    wavefile::ReplacingFile file;
    file.Create(dir.File(c.links.back().first));
    const Bytes fresh = Pattern(100);
    file.Append(fresh.data(), fresh.size());
    const wavefile::Result<void> result = file.Finish(fresh.size());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().systemError, c.error) << result.error().Text();
    EXPECT_EQ(Tree(dir.path()), before);
  }
}

// Sets the process's umask for as long as it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(ReplacingFile, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsualOnes) {
  TempDir dir;
  // Under this umask a new file gets 0644, so none of the kept modes can come from the umask.
  const Umask umask(022);
  for (const mode_t kept : {mode_t{0604}, mode_t{0400}, mode_t{0751}}) {
    const std::string path = dir.Write("kept.wav", Pattern(10));
    ASSERT_EQ(::chmod(path.c_str(), kept), 0);
    ASSERT_TRUE(Replace(path, Pattern(100))) << std::oct << kept;
    EXPECT_EQ(ModeOf(path), kept) << std::oct << kept;
    ASSERT_EQ(::unlink(path.c_str()), 0);
  }

  for (const auto& [mask, usual] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}}) {
    const Umask other(mask);
    const std::string path = dir.File("new.wav");
    ASSERT_TRUE(Replace(path, Pattern(100)));
    EXPECT_EQ(ModeOf(path), usual) << "0666 less the umask " << std::oct << mask;
    ASSERT_EQ(::unlink(path.c_str()), 0);
  }
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// A file with several names keeps them all: it is rewritten in place, shorter or longer, and the
// copy of its old content made on the way is gone.
TEST(ReplacingFile, AFileWithSeveralNamesIsRewrittenInPlace) {
  for (const std::size_t newSize : {std::size_t{3} << 20, std::size_t{100}}) {
    SCOPED_TRACE(newSize);
    TempDir dir;
    fs::create_directory(dir.path() / "takes");
    const std::string path = dir.Write("song.wav", Pattern(std::size_t{1} << 20));
    ASSERT_EQ(::link(path.c_str(), dir.File("takes/take1.wav").c_str()), 0);
    const ino_t inode = InodeOf(path);
    const Bytes fresh(newSize, 0x5a);
    ASSERT_TRUE(Replace(path, fresh));
    for (const std::string name : {"song.wav", "takes/take1.wav"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(InodeOf(dir.File(name)), inode);
      EXPECT_EQ(ReadBytes(dir.File(name)), fresh);
    }
    EXPECT_EQ(Tree(dir.path()),
              (std::vector<std::string>{"song.wav", "takes/", "takes/take1.wav"}));
  }
}

// Runs `body` in a child process, so that limits set in it end with it, and expects exit 0.
template <typename Body>
void InChild(Body body) {
  EXPECT_EXIT(
      {
        body();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Whatever fails once a file with several names is opened for rewriting, its old content is
// there afterwards under every name, from the copy, and the copy is gone.
TEST(ReplacingFileDeathTest, AFileWithSeveralNamesGetsItsOldContentBackWhateverFails) {
  const Bytes old = Pattern(100000);
  const Bytes fresh(std::size_t{3} << 20, 0x5a);
  const struct {
    const char* what;
    std::size_t appended;  // bytes appended before the failure
    bool limitFileSize;    // the system refuses to let the file grow past 1 MiB
    std::string said;      // what the failure says after the file's name
  } cases[] = {
      {"a failure after the copy, before the file is touched", 0, false, ": Input/output error"},
      {"a failure after the write in place has started", fresh.size() / 2, false,
       " (its old content is back): Input/output error"},
      {"a write the system refuses part way", fresh.size(), true,
       " (its old content is back): File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.Write("song.wav", old);
    const std::string other = dir.File("other.wav");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    InChild([&] {
      if (c.limitFileSize) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, RLIM_INFINITY};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
      }
      wavefile::ReplacingFile file;
      file.Create(path);
      file.Append(fresh.data(), c.appended);
      if (c.appended > 0 && !c.limitFileSize) {
        // The file itself holds new bytes now, and the copy the old ones.
        EXPECT_EQ(ReadBytes(path), Bytes(fresh.begin(), fresh.begin() + c.appended));
        EXPECT_EQ(dir.Entries().size(), 3u);
      }
      if (!c.limitFileSize) file.Fail({wavefile::Fault::WriteFailed, "cannot write", path, EIO, 0});
      const wavefile::Result<void> result = file.Finish(fresh.size());
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().Text(), "cannot write " + path + c.said);
    });
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ReadBytes(other), old);
    EXPECT_EQ(InodeOf(path), InodeOf(other));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"other.wav", "song.wav"}));
  }
}

// A folder of its own on tmpfs (/dev/shm), removed at the end; none where /dev/shm is no tmpfs.
class TmpfsDir {
 public:
  TmpfsDir() {
    struct statfs info {};
    if (::statfs("/dev/shm", &info) != 0 || info.f_type != TMPFS_MAGIC) return;
    std::string name = "/dev/shm/sonoquill-test-XXXXXX";
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~TmpfsDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TmpfsDir(const TmpfsDir&) = delete;
  TmpfsDir& operator=(const TmpfsDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The bytes the file system has set aside for the file this process holds open in `folder`
// (a file without a name shows there as "#N (deleted)"), or nothing where it holds none.
std::optional<std::uint64_t> AllocatedBytesOfOpenFileIn(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (ec || target.parent_path() != folder) continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0) continue;
    return static_cast<std::uint64_t>(st.st_blocks) * 512u;
  }
  return std::nullopt;
}

// Room is claimed before a large file is written, so that a disk without it fails the save at
// once; on tmpfs a claim would clear every page before the writes fill it (a save there took
// twice as long), so the free room is only checked.
TEST(ReplacingFile, ClaimsRoomOnTheDiskAndOnlyChecksItOnTmpfs) {
  constexpr std::uint64_t kRoom = std::uint64_t{64} << 20;
  TempDir disk;
  TmpfsDir memory;
  struct Place {
    const char* name;
    fs::path folder;
    bool claims;
  };
  std::vector<Place> places = {{"disk", disk.path(), true}};
  struct statfs info {};
  ASSERT_EQ(::statfs(disk.path().c_str(), &info), 0);
  if (info.f_type == TMPFS_MAGIC) places[0].claims = false;  // the test's folder is in memory too
  if (!memory.path().empty()) places.push_back({"tmpfs", memory.path(), false});
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    wavefile::ReplacingFile file;
    file.Create((place.folder / "large.wav").string());
    file.Reserve(kRoom);
    const std::optional<std::uint64_t> allocated = AllocatedBytesOfOpenFileIn(place.folder);
    ASSERT_TRUE(allocated.has_value()) << "the new file is open in " << place.folder;
    if (place.claims) {
      EXPECT_GE(*allocated, kRoom);
    } else {
      EXPECT_EQ(*allocated, 0u);
    }
    file.Abandon();
  }
  if (memory.path().empty()) GTEST_SKIP() << "/dev/shm is no tmpfs";

  // More than the tmpfs has free fails at once, before a byte is written, and leaves nothing.
  ASSERT_EQ(::statfs(memory.path().c_str(), &info), 0);
  if (info.f_blocks == 0) GTEST_SKIP() << "the tmpfs has no size limit";
  const std::uint64_t free = static_cast<std::uint64_t>(info.f_bavail) * info.f_bsize;
  wavefile::ReplacingFile file;
  file.Create((memory.path() / "too-large.wav").string());
  file.Reserve(free + (std::uint64_t{1} << 30));
  const Bytes some = Pattern(4u << 20);
  file.Append(some.data(), some.size());
  EXPECT_EQ(AllocatedBytesOfOpenFileIn(memory.path()), std::nullopt) << "the file was dropped";
  const wavefile::Result<void> finished = file.Finish(free + (std::uint64_t{1} << 30));
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().fault, wavefile::Fault::WriteFailed);
  EXPECT_EQ(finished.error().systemError, ENOSPC);
  EXPECT_TRUE(fs::is_empty(memory.path()));
}

}  // namespace
