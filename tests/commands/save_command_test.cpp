// "保存...": what is written in drawing and file-editing mode, the name the dialog starts from,
// and saves that fail without losing the file that was there.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "support/test_world.h"
#include "support/wav_files.h"
#include "wavefile/save_routines.h"

namespace {

const std::vector<std::string> kProgressLines = {"ファイル出力中...", "触るな危険！！"};
const std::vector<std::string> kFailureLines = {
    "ファイル保存処理で例外エラーが発生しました。",
    "ファイル出力が正常に完了しなかった可能性があります。"};

std::vector<std::string> SuccessLines(const std::string& path) {
  return {kProgressLines[0], kProgressLines[1], "完了！", "出力ファイル：" + path};
}

// The failure texts, then the reason in the file layer's and the system's words.
std::vector<std::string> FailureLines(const std::string& path, const std::string& reason) {
  return {kProgressLines[0], kProgressLines[1],      kFailureLines[0], kFailureLines[1], reason,
          "完了！",          "出力ファイル：" + path};
}

void FillBlock(AppState& app, const std::vector<std::int16_t>& values) {
  for (auto& copy : app.BlockSamples) std::copy(values.begin(), values.end(), copy.begin());
}

struct Saved {
  std::string path;
  std::vector<std::string> log;  // the memo lines the command added
};

Saved Save(TestWorld& w, const std::string& path) {
  const std::size_t before = w.form1.Memo1.Lines().size();
  w.dialogs.AnswerSave({true, path});
  w.form1.K5.Click();
  const auto& lines = w.form1.Memo1.Lines();
  return {path, std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                         lines.end())};
}

TEST(SaveCommand, DrawingModeWritesTheBlockThreeTimesInTheChannelSetting) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    TestWorld w;
    TempDir dir;
    const std::vector<std::int16_t> block =
        PatternSamples(static_cast<std::size_t>(kBlockCapacity));
    // The channel setting clears the block, so it comes first.
    if (channels == 2) w.form1.RadioGroup2.SetItemIndex(1);
    FillBlock(w.app, block);
    const Saved saved = Save(w, dir.File("drawn.wav"));
    const std::string& path = saved.path;

    EXPECT_EQ(saved.log, SuccessLines(path));
    const Bytes f = ReadBytes(path);
    ASSERT_EQ(f.size(), channels == 1 ? 264644u : 529244u);
    EXPECT_EQ(ReadLE32(f, 4), channels == 1 ? 264636u : 529236u);
    EXPECT_EQ(ReadLE16(f, 22), channels);
    EXPECT_EQ(ReadLE32(f, 24), 44100u);
    const std::vector<std::int16_t> s = DataSamples(f);
    const std::size_t perSecond = 44100u * static_cast<std::size_t>(channels);
    ASSERT_EQ(s.size(), 3 * perSecond);
    for (std::size_t i = 0; i < perSecond; ++i) {
      ASSERT_EQ(s[i], block[i]) << i;
      ASSERT_EQ(s[i + perSecond], block[i]) << i;
      ASSERT_EQ(s[i + 2 * perSecond], block[i]) << i;
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"drawn.wav"});
  }
}

TEST(SaveCommand, BeforeAnyGenerateTheFileIsThreeSecondsOfSilence) {
  TestWorld w;
  TempDir dir;
  const Bytes f = ReadBytes(Save(w, dir.File("quiet.wav")).path);
  ASSERT_EQ(f.size(), 264644u);
  const std::vector<std::int16_t> s = DataSamples(f);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; }));
}

TEST(SaveCommand, FileEditingModeWritesTheLoadedDataByteForByte) {
  TestWorld w;
  TempDir dir;
  const std::vector<std::int16_t> data = PatternSamples(441000 / 2, 7);
  SetLoadedFile(w.app, 2, 44100, data, 441000);
  const Saved saved = Save(w, dir.File("edited.wav"));
  const std::string& path = saved.path;
  EXPECT_EQ(saved.log, SuccessLines(path));
  const Bytes f = ReadBytes(path);
  ASSERT_EQ(f.size(), 44u + 441000u);
  EXPECT_EQ(ReadLE16(f, 22), 2u);
  EXPECT_EQ(ReadLE32(f, 24), 44100u);
  EXPECT_EQ(ReadLE16(f, 32), 4u);
  EXPECT_EQ(ReadLE32(f, 40), 441000u);
  EXPECT_EQ(Bytes(f.begin() + 44, f.end()), SamplesLE(data));
}

TEST(SaveCommand, AnIncompleteLastFrameIsNotWritten) {
  TestWorld w;
  TempDir dir;
  // 14 bytes of stereo: three whole frames and half of a fourth.
  SetLoadedFile(w.app, 2, 8000, {1, -2, 3, -4, 5, -6, 7}, 14);
  const Bytes f = ReadBytes(Save(w, dir.File("cut.wav")).path);
  EXPECT_EQ(ReadLE32(f, 40), 12u);
  EXPECT_EQ(DataSamples(f), (std::vector<std::int16_t>{1, -2, 3, -4, 5, -6}));
}

TEST(SaveCommand, LoadedSampleNeverReachesPastTheLoadedBytes) {
  const std::vector<std::int16_t> data = {10, 20, 30, 40, 50, 60};
  wavefile::LoadedFile file{{}, data, 10, 4};
  file.format.nChannels = 2;
  file.format.wBitsPerSample = 16;
  EXPECT_EQ(wavefile::LoadedSample(file, 0, 1), 20);
  EXPECT_EQ(wavefile::LoadedSample(file, 2, 0), 50);
  EXPECT_EQ(wavefile::LoadedSample(file, 2, 1), 0) << "byte 10 and on were not loaded";
  EXPECT_EQ(wavefile::LoadedSample(file, 1000000, 0), 0);
  EXPECT_EQ(wavefile::LoadedSample(file, -1, 0), 0);
  file.format.nChannels = 3;
  EXPECT_EQ(wavefile::LoadedSample(file, 0, 0), 0);
  file.format.nChannels = 1;
  file.format.wBitsPerSample = 24;
  EXPECT_EQ(wavefile::LoadedSample(file, 0, 0), 0);
}

TEST(SaveCommand, AZeroFrameSizeFailsInsteadOfDividingByZero) {
  TestWorld w;
  TempDir dir;
  SetLoadedFile(w.app, 1, 8000, {1, 2}, 4);
  w.app.LoadedFrameBytes = 0;
  const std::string path = dir.File("zero.wav");
  EXPECT_EQ(Save(w, path).log,
            FailureLines(path, "the opened file's frames have no size: " + path));
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(SaveCommand, TheDialogStartsFromNoNameThenFromTheLastChosenName) {
  TestWorld w;
  TempDir dir;
  const std::string first = Save(w, dir.File("音声ファイル.wav")).path;
  ASSERT_EQ(w.dialogs.saveOptions.size(), 1u);
  const ui::FileDialogOptions& o = w.dialogs.saveOptions[0];
  EXPECT_EQ(o.initialName, "NoName");
  EXPECT_EQ(o.filter.description, "Wave files (*.wav)");
  EXPECT_EQ(o.filter.pattern, "*.wav");
  EXPECT_EQ(o.defaultExtension, "wav");
  EXPECT_EQ(ReadBytes(first).size(), 264644u) << "a Japanese name works";

  // A refused Open does not touch the name either.
  w.dialogs.AnswerOpen(dir.Write("bad.wav", Bytes{'R', 'I'}));
  w.dialogs.AnswerBox(ui::IDOK);
  w.form1.K4.Click();

  const std::size_t lines = w.form1.Memo1.Lines().size();
  w.dialogs.AnswerSave({false, "typed but cancelled"});
  w.form1.K5.Click();
  EXPECT_EQ(w.dialogs.saveOptions[1].initialName, first);
  EXPECT_EQ(w.app.SaveFileName, "typed but cancelled") << "the name field is kept on cancel";
  EXPECT_EQ(w.form1.Memo1.Lines().size(), lines) << "a cancel writes nothing";
  Save(w, dir.File("second.wav"));
  EXPECT_EQ(w.dialogs.saveOptions[2].initialName, "typed but cancelled");
}

TEST(SaveCommand, ATargetThatCannotBeWrittenFailsAndLeavesNothing) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  const struct {
    std::string target;
    std::string reason;
  } cases[] = {
      {dir.File("folder"), "cannot write " + dir.File("folder") + ": Is a directory"},
      {dir.File("missing/out.wav"), "cannot create a file in " + dir.File("missing") + " for " +
                                        dir.File("missing/out.wav") +
                                        ": No such file or directory"},
      {"", "cannot create a file without a name: No such file or directory"},
  };
  for (const auto& [target, reason] : cases) {
    SCOPED_TRACE(target);
    TestWorld w;
    EXPECT_EQ(Save(w, target).log, FailureLines(target, reason));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder"));
  }
}

TEST(SaveCommand, AFullDeviceIsReportedAsAFailure) {
  TestWorld w;
  EXPECT_EQ(Save(w, "/dev/full").log,
            FailureLines("/dev/full", "cannot write /dev/full: No space left on device"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "the device stays a device";
}

// Runs `body` in a child process (so that limits and mounts end with it) and expects exit 0.
template <typename Body>
void InChild(Body body) {
  EXPECT_EXIT(
      {
        body();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A write that fails in the middle of the file with the system's `reason`: an existing target
// keeps its old content and no other file is left.
void ExpectFailedWriteKeepsTarget(TempDir& dir, const std::string& reason) {
  const Bytes old = Wave16(1, 8000, PatternSamples(100));
  const std::string path = dir.Write("keep.wav", old);
  TestWorld w;
  w.form1.RadioGroup2.SetItemIndex(1);
  FillBlock(w.app, PatternSamples(static_cast<std::size_t>(kBlockCapacity)));
  EXPECT_EQ(Save(w, path).log, FailureLines(path, "cannot write " + path + ": " + reason));
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.wav"});
}

TEST(SaveCommandDeathTest, AWriteErrorMidwayKeepsTheOldFile) {
  TempDir dir;
  InChild([&] {
    // Files may not grow past 64 KiB: the stereo file of 529244 bytes fails midway.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    ExpectFailedWriteKeepsTarget(dir, "File too large");
  });
}

// A private mount namespace, so that a small disk mounted in it disappears with the process.
bool EnterPrivateMounts() {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool CanMountPrivately() {
  const pid_t pid = ::fork();
  if (pid == 0) std::_Exit(EnterPrivateMounts() ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(SaveCommandDeathTest, AFullDiskKeepsTheOldFile) {
  if (!CanMountPrivately()) GTEST_SKIP() << "no right to mount a small disk here";
  TempDir dir;
  InChild([&] {
    ASSERT_TRUE(EnterPrivateMounts());
    ASSERT_EQ(::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k"), 0);
    ExpectFailedWriteKeepsTarget(dir, "No space left on device");
  });
}

// The memo of a save that succeeded but could not keep all of the old file's owner and group.
std::vector<std::string> SuccessLines(const std::string& path, const char* notKept) {
  std::vector<std::string> lines = SuccessLines(path);
  if (notKept != nullptr) lines.insert(lines.begin() + 2, notKept);
  return lines;
}

// Runs a command quietly; whether it succeeded.
bool Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// Accounts made with useradd for one test, each with a group of its own, and a shared group;
// removed with the test. Only root may make them.
class TestAccounts {
 public:
  TestAccounts() : prefix_("sq" + std::to_string(::getpid()) + "t" + std::to_string(count_++)) {}
  ~TestAccounts() {
    for (const std::string& user : users_) Retried("userdel " + user);
    for (const std::string& group : groups_) Retried("groupdel " + group);
  }
  TestAccounts(const TestAccounts&) = delete;
  TestAccounts& operator=(const TestAccounts&) = delete;

  // A group named prefix + `name`; its id.
  gid_t Group(const std::string& name) {
    const std::string full = prefix_ + name;
    EXPECT_TRUE(Retried("groupadd " + full)) << full;
    groups_.push_back(full);
    const group* g = ::getgrnam(full.c_str());
    return g != nullptr ? g->gr_gid : 0;
  }
  // A user named prefix + `name`, in the groups given beside its own; its name.
  std::string User(const std::string& name, const std::string& groups) {
    const std::string full = prefix_ + name;
    EXPECT_TRUE(Retried("useradd -M -U -s /usr/sbin/nologin" +
                        (groups.empty() ? "" : " -G " + groups) + " " + full))
        << full;
    users_.push_back(full);
    return full;
  }

 private:
  // The account files are locked while another test changes them: tried again a few times.
  static bool Retried(const std::string& command) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (Shell(command)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  static inline int count_ = 0;
  std::string prefix_;
  std::vector<std::string> users_;
  std::vector<std::string> groups_;
};

uid_t UidOf(const std::string& user) {
  const passwd* p = ::getpwnam(user.c_str());
  return p != nullptr ? p->pw_uid : 0;
}
gid_t GidOf(const std::string& user) {
  const passwd* p = ::getpwnam(user.c_str());
  return p != nullptr ? p->pw_gid : 0;
}

// Becomes `user`, with the user's groups, for the rest of the process; "" stays root.
void Become(const std::string& user) {
  if (user.empty()) return;
  const gid_t gid = GidOf(user);
  ASSERT_EQ(::initgroups(user.c_str(), gid), 0);
  ASSERT_EQ(::setresgid(gid, gid, gid), 0);
  ASSERT_EQ(::setresuid(UidOf(user), UidOf(user), UidOf(user)), 0);
}

// What a save must keep of a file besides its content.
struct Held {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  nlink_t names = 0;
  std::string acl;   // system.posix_acl_access, as bytes
  std::string take;  // user.take
  bool operator==(const Held&) const = default;
};

void PrintTo(const Held& h, std::ostream* out) {
  *out << "owner " << h.owner << ", group " << h.group << ", mode " << std::oct << h.mode
       << std::dec << ", " << h.names << " names, ACL of " << h.acl.size() << " bytes "
       << testing::PrintToString(h.acl) << ", user.take \"" << h.take << "\"";
}

Held HeldBy(const std::string& path) {
  Held h;
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  h.owner = st.st_uid;
  h.group = st.st_gid;
  h.mode = st.st_mode & 07777;
  h.names = st.st_nlink;
  const auto attribute = [&](const char* name) {
    std::string value(4096, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return value;
  };
  h.acl = attribute("system.posix_acl_access");
  h.take = attribute("user.take");
  return h;
}

// A save keeps the file's owner and group where the user may give them, every attribute (an
// ACL entry for a colleague, a user.* attribute), the mode and every name; where it cannot keep
// the owner or the group, it says which in one line and still saves. A file with two names is
// rewritten in place and keeps everything whoever saves it.
TEST(SaveCommandDeathTest, ASaveKeepsOwnerGroupAttributesModeAndNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "making users to save as needs root";
  if (!Shell("command -v useradd && command -v setfacl")) GTEST_SKIP() << "no useradd or setfacl";
  {
    TempDir probe;
    const std::string file = probe.Write("probe", {1});
    if (::setxattr(file.c_str(), "user.take", "1", 1, 0) != 0 ||
        !Shell("setfacl -m u:0:r '" + file + "'")) {
      GTEST_SKIP() << "the test folder's file system holds no user.* attributes or ACLs";
    }
  }
  TestAccounts accounts;
  const gid_t band = accounts.Group("band");
  const std::string member = accounts.User("m", std::to_string(band));
  const std::string outsider = accounts.User("o", "");
  const std::string root;  // stays root
  const struct {
    const char* what;
    const std::string& saver;
    const std::string& owner;  // of the file, whose group is `band`
    const char* line;          // for a file with one name
  } cases[] = {
      {"as the owner", member, member, nullptr},
      {"as root over another user's file", root, outsider, nullptr},
      {"as a member of the file's group", member, outsider,
       "元のファイルの所有者を引き継げませんでした。"},
      {"where the group cannot be kept", outsider, outsider,
       "元のファイルのグループを引き継げませんでした。"},
  };
  for (const auto& c : cases) {
    for (const int names : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(names) + " names");
      TempDir dir;
      const std::filesystem::path folder = dir.path() / "work";
      std::filesystem::create_directory(folder);
      ASSERT_EQ(::chown(folder.c_str(), UidOf(c.owner), band), 0);
      ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
      const std::string path = (folder / "take.wav").string();
      const std::string other = (folder / "same take.wav").string();
      dir.Write("work/take.wav", Wave16(1, 8000, PatternSamples(100)));
      ASSERT_EQ(::chown(path.c_str(), UidOf(c.owner), band), 0);
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
      const std::string colleague = c.owner == member ? outsider : member;
      ASSERT_TRUE(Shell("setfacl -m u:" + colleague + ":rw '" + path + "'"));
      ASSERT_EQ(::setxattr(path.c_str(), "user.take", "second", 6, 0), 0);
      if (names == 2) {
        ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
      }
      Held expected = HeldBy(path);
      ASSERT_EQ(expected.mode, 0660) << "the ACL's mask shows as the group's bits";
      ASSERT_FALSE(expected.acl.empty());

      const bool lost = names == 1 && c.line != nullptr;
      InChild([&] {
        TestWorld w;
        Become(c.saver);
        EXPECT_EQ(Save(w, path).log, SuccessLines(path, lost ? c.line : nullptr));
      });
      if (lost && c.owner != c.saver) expected.owner = UidOf(c.saver);
      if (lost && c.owner == c.saver) expected.group = GidOf(c.saver);
      EXPECT_EQ(HeldBy(path), expected);
      EXPECT_EQ(ReadBytes(path).size(), 264644u);
      if (names == 2) {
        EXPECT_EQ(ReadBytes(other), ReadBytes(path));
        EXPECT_EQ(HeldBy(other), expected) << "one file under two names";
      }
      EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename().string().front(),
                names == 1 ? 't' : 's');
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                              std::filesystem::directory_iterator()),
                names);
    }
  }
}

// A full disk: a file with two names is rewritten in place only once the copy of its old content
// and the room for the new one are had, so either missing leaves it as it was.
TEST(SaveCommandDeathTest, AFullDiskKeepsAFileWithTwoNamesAsItWas) {
  if (!CanMountPrivately()) GTEST_SKIP() << "no right to mount a small disk here";
  const struct {
    const char* what;
    std::size_t oldSamples;  // on a disk of 256 KiB
    std::string failure;     // what fails, then the file's name
  } cases[] = {
      {"no room for the copy", 75000, "cannot copy the old content of"},
      {"room for the copy, none for the new content", 50000, "cannot write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    InChild([&] {
      ASSERT_TRUE(EnterPrivateMounts());
      ASSERT_EQ(::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k"), 0);
      const Bytes old = Wave16(1, 8000, PatternSamples(c.oldSamples));
      const std::string path = dir.Write("keep.wav", old);
      ASSERT_EQ(ReadBytes(path), old);
      const std::string other = dir.File("other.wav");
      ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
      TestWorld w;
      w.form1.RadioGroup2.SetItemIndex(1);
      FillBlock(w.app, PatternSamples(static_cast<std::size_t>(kBlockCapacity)));
      EXPECT_EQ(Save(w, path).log,
                FailureLines(path, c.failure + " " + path + ": No space left on device"));
      EXPECT_EQ(ReadBytes(path), old);
      EXPECT_EQ(ReadBytes(other), old);
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"keep.wav", "other.wav"}));
    });
  }
}

// A link met on the way to the file, in a sticky folder that everyone may write (/tmp), is not
// followed when another user made it, as the system refuses it to ordinary programs; the user's
// own link there, the folder owner's, and links elsewhere are followed.
TEST(SaveCommand, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that another user owns";
  if (!Shell("command -v useradd")) GTEST_SKIP() << "no useradd";
  TestAccounts accounts;
  const uid_t other = UidOf(accounts.User("l", ""));
  constexpr uid_t kMe = 0;
  const struct {
    const char* what;
    mode_t shared;        // the folder the link lies in
    uid_t sharedOwner;    // its owner
    uid_t linkOwner;      // the link's
    const char* to;       // what the link names, in the folder "home"
    bool throughOwnLink;  // saved through a link of the user's in "home" to it
    bool followed;
  } cases[] = {
      {"another user's link to a file", 01777, kMe, other, "take.wav", false, false},
      {"another user's dangling link", 01777, kMe, other, "new.wav", false, false},
      {"a chain through another user's link", 01777, kMe, other, "take.wav", true, false},
      {"the user's own link", 01777, kMe, kMe, "take.wav", false, true},
      {"a link of the folder's owner", 01777, other, other, "take.wav", false, true},
      {"a folder without the sticky bit", 0777, kMe, other, "take.wav", false, true},
      {"a folder only its owner may write", 01755, kMe, other, "take.wav", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "home");
    std::filesystem::create_directory(dir.path() / "shared");
    ASSERT_EQ(::chown(dir.File("shared").c_str(), c.sharedOwner, 0), 0);
    ASSERT_EQ(::chmod(dir.File("shared").c_str(), c.shared), 0);
    const Bytes old = Wave16(1, 8000, PatternSamples(100));
    const std::string target = dir.Write("home/take.wav", old);
    const std::string link = dir.File("shared/song.wav");
    std::filesystem::create_symlink(dir.path() / "home" / c.to, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    std::string saved = link;
    if (c.throughOwnLink) {
      saved = dir.File("home/current.wav");
      std::filesystem::create_symlink(link, saved);
    }
    TestWorld w;
    const std::vector<std::string> log = Save(w, saved).log;
    const std::string made = dir.File(std::string("home/") + c.to);
    if (c.followed) {
      EXPECT_EQ(log, SuccessLines(saved));
      EXPECT_EQ(ReadBytes(made).size(), 264644u);
    } else {
      std::vector<std::string> refused =
          FailureLines(saved, "cannot follow the link " + link + ": Permission denied");
      refused.insert(refused.begin() + 5, "共有フォルダにある他のユーザーのリンクはたどりません。");
      EXPECT_EQ(log, refused);
      EXPECT_EQ(ReadBytes(target), old);
      EXPECT_FALSE(std::filesystem::exists(dir.File("home/new.wav")));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "shared"),
                            std::filesystem::directory_iterator()),
              1);
  }
}

}  // namespace
