// Start-up of the main window on the control model, its messages and the sound-tools items.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "app/startup.h"
#include "support/test_world.h"

namespace {

// Tests that fix the main window's state at start-up, its system-menu and session-end messages,
// the sound-tools items chosen from the OS version, and the start-up path through RunSonoquill.
// Each test builds a fresh TestWorld, whose scripted dialogs, launcher, audio device and message
// queue sit behind the forms, so shown boxes, started tools and posted messages can be read back
// afterwards. The Startup tests drive RunSonoquill through FakeLock and FakeFrontend.
// FakeFrontend's Run calls the started callback and then checks the windows. This lets the tests
// observe the order of lock, hand-over listening, windows and release, including when Run throws.
TEST(MainWindow, StartsWithTheGuidanceLinesAndTheDefaultsLaterCommandsRead) {
  TestWorld w;
  TForm1& f = w.form1;
  EXPECT_EQ(f.Memo1.Lines(),
            (std::vector<std::string>{"キャンバス上で波形を描いて生成ボタンを押します。",
                                      "再生ボタンを押すと生成された音声が再生されます。"}));
  EXPECT_EQ(f.Label4.Caption(), "Sonoquill version 1.03");
  EXPECT_EQ(f.RadioGroup1.ItemIndex(), 1);
  EXPECT_EQ(f.RadioGroup2.ItemIndex(), 0);
  EXPECT_EQ(f.TrackBar1.Position(), 0);
  EXPECT_EQ(f.TrackBar1.Max(), 0);
  EXPECT_FALSE(f.K7.Enabled());
  EXPECT_TRUE(f.Button3.Enabled());
  EXPECT_FALSE(w.form2.Visible());
  EXPECT_EQ(w.form2.Caption(), "Sonoquill - Rch");
  EXPECT_EQ(f.Shape1.Width(), 0);
  EXPECT_FALSE(f.Shape1.Visible());
  // The clipboard image exists from start-up on; the close tests below expect FormClose to set it
  // back to null.
  EXPECT_NE(w.app.ClipboardImage, nullptr);
  EXPECT_EQ(w.app.SaveFileName, "NoName");
  EXPECT_EQ(w.app.CreditText.rfind("\r\n", 0), 0u) << "the credit stands on its own line";

  // Collects captions in menu order with the "-" separators included, so a moved or missing
  // separator fails as well as a renamed item.
  std::vector<std::string> items;
  for (const ui::MenuItem* item : f.PopupMenu1.Items()) items.push_back(item->Caption());
  EXPECT_EQ(items, (std::vector<std::string>{
                       "新規作成", "開く...", "保存...", "-", "ボリュームコントロール",
                       "オーディオのプロパティ", "-", "Rch", "-", "コピー", "貼り付け", "-",
                       "画像の書き出し...", "画像の読み込み...", "ウェーブテーブルの書き出し...",
                       "ウェーブテーブルの読み込み...", "-", "鍵盤で演奏..."}));
  // Exactly one item is added to the system menu, and its id 100 is the one the next test posts as
  // WM_SYSCOMMAND.
  ASSERT_EQ(f.SystemMenu.size(), 1u);
  EXPECT_EQ(f.SystemMenu[0].id, 100u);
  EXPECT_EQ(f.SystemMenu[0].caption, "ﾊﾞｰｼﾞｮﾝ情報");
}

TEST(MainWindow, VersionItemShowsTheVersionAndOtherCommandsTakeTheDefaultPath) {
  TestWorld w;
  // Scripts the answer of the next message box, so the box shown while the message is handled
  // returns at once.
  w.dialogs.AnswerBox(ui::IDOK);
  // The message is only queued here; Dispatch delivers it, and only then is the box shown.
  w.queue.Post({&w.form1, ui::WM_SYSCOMMAND, 100, 0});
  w.Dispatch();
  ASSERT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_EQ(w.dialogs.shown[0].text, w.app.VersionText + w.app.CreditText);
  EXPECT_EQ(w.dialogs.shown[0].title, "Sonoquill");
  EXPECT_EQ(w.dialogs.shown[0].flags, ui::MB_OK);

  w.form1.Show();
  w.form1.WndProc({&w.form1, ui::WM_SYSCOMMAND, 101, 0});  // not ours, nothing happens
  // A system command other than 100 goes on to default handling: the window minimizes, and no box
  // appears and no close happens.
  w.form1.WndProc({&w.form1, ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0});
  EXPECT_TRUE(w.form1.Minimized());
  EXPECT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_FALSE(w.form1.Closed());
}

TEST(MainWindow, SessionEndAnswersYesAndClosesThroughFormClose) {
  TestWorld w;
  w.form1.Show();
  bool ended = false;
  w.form1.OnClosed = [&] { ended = true; };
  // The query answers 1 so the session may end, but it only posts the close; Dispatch runs it, and
  // only then is OnClosed called.
  EXPECT_EQ(w.form1.WndProc({&w.form1, ui::WM_QUERYENDSESSION, 0, 0}), 1);
  EXPECT_FALSE(ended) << "the close is posted, not done inside the query";
  w.Dispatch();
  EXPECT_TRUE(ended);
  EXPECT_EQ(w.app.ClipboardImage, nullptr) << "FormClose released the clipboard image";
}

// A version as the world reports it, and whether IsVistaOrLater must come out true for it.
struct VersionCase {
  std::optional<os::OsVersion> version;  // nothing: the version cannot be read
  bool vista;
};

TEST(SoundTools, VersionTestPicksTheVolumeToolAndCaption) {
  // The table fixes the outcome per major.minor/platformId: only 6.0/2 and 6.1/0 count as true,
  // and an unreadable version counts as false.
  const VersionCase cases[] = {
      {os::OsVersion{5, 1, 2}, false}, {os::OsVersion{6, 0, 2}, true},
      {os::OsVersion{6, 0, 1}, false}, {os::OsVersion{6, 1, 0}, true},
      {os::OsVersion{6, 2, 2}, false}, {os::OsVersion{10, 0, 2}, false},
      {std::nullopt, false},
  };
  for (const VersionCase& c : cases) {
    TestWorld w(c.version);
    // value_or gives a default version only for the failure message of the unreadable case.
    const os::OsVersion v = c.version.value_or(os::OsVersion{});
    EXPECT_EQ(w.app.IsVistaOrLater, c.vista)
        << (c.version ? "" : "unreadable ") << v.major << "." << v.minor << "/" << v.platformId;
    EXPECT_EQ(w.form1.K1.Caption(), c.vista ? "音量ミキサー" : "ボリュームコントロール");
    // K1 starts the tool that matches the version, and K2 always starts the control-panel item;
    // launcher.started keeps them in click order.
    w.form1.K1.Click();
    w.form1.K2.Click();
    EXPECT_EQ(w.launcher.started,
              (std::vector<std::string>{c.vista ? "sndvol.exe" : "sndvol32.exe", "mmsys.cpl"}));
  }
}

// TryAcquire reports `free`, so a test can play a second instance; Release only records that it
// was called.
class FakeLock : public InstanceLock {
 public:
  bool free = true;
  bool released = false;
  bool TryAcquire() override { return free; }
  void Release() override { released = true; }
};

// Records whether Run was reached and what ShowException received. Run calls started first, then
// checks that the right-channel window is hidden and the log holds the two guidance lines. It may
// then click Button3 (play) or throw, as the flags ask.
class FakeFrontend : public Frontend {
 public:
  bool ran = false;
  std::string exception;
  bool throwInRun = false;
  bool playInRun = false;
  RecordingHandOver* handOver = nullptr;  // when set: whether it listened while the windows ran
  bool listenedWhileRunning = false;
  void Run(TForm1& f1, TForm2& f2, const std::function<void()>& started,
           const std::function<void(const std::string&)>&) override {
    ran = true;
    // Read before started() runs, so it records whether hand-over listening was on as the windows
    // began.
    if (handOver) listenedWhileRunning = handOver->listening;
    started();
    EXPECT_FALSE(f2.Visible());
    EXPECT_EQ(f1.Memo1.Lines().size(), 2u);
    if (playInRun) f1.Button3.Click();
    if (throwInRun) throw std::runtime_error("boom");
  }
  void ShowException(const std::string& what) override { exception = what; }
};

// With the lock held elsewhere and no file, the run returns 0 after one stop box, and never opens
// windows, sends or listens.
TEST(Startup, ASecondInstanceShowsTheBoxAndOpensNoWindow) {
  TestWorld w;  // for its services
  FakeLock lock;
  lock.free = false;
  RecordingHandOver handOver;
  FakeFrontend frontend;
  w.dialogs.AnswerBox(ui::IDOK);
  EXPECT_EQ(RunSonoquill(w.services, lock, handOver, frontend), 0);
  EXPECT_FALSE(frontend.ran);
  ASSERT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_EQ(w.dialogs.shown[0].text, "すでに起動しています。");
  EXPECT_EQ(w.dialogs.shown[0].title, "Sonoquill");
  EXPECT_EQ(w.dialogs.shown[0].flags, ui::MB_ICONSTOP);
  EXPECT_TRUE(handOver.sent.empty());
  EXPECT_EQ(handOver.listens, 0);
}

// "Open with" while the program runs: the file goes to the running program and this start ends
// without a box, or says on stderr that the running program did not answer.
TEST(Startup, ASecondStartWithAFileHandsItOverWithoutABox) {
  // Per case: whether the running program answers the hand-over, the expected exit code, and the
  // exact stderr text.
  const struct {
    bool reachable;
    int exitCode;
    std::string stderrText;
  } cases[] = {
      {true, 0, ""},
      {false, 1,
       "Sonoquill: 起動中の Sonoquill から応答がないため、ファイルを渡せませんでした: "
       "曲.wav\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reachable ? "reachable" : "unreachable");
    TestWorld w;
    FakeLock lock;
    lock.free = false;
    RecordingHandOver handOver;
    handOver.reachable = c.reachable;
    FakeFrontend frontend;
    std::ostringstream err;
    // cerr is swapped to `err` only around the call and restored before any check, so failure
    // output still reaches the real stream.
    std::streambuf* const old = std::cerr.rdbuf(err.rdbuf());
    const int code = RunSonoquill(w.services, lock, handOver, frontend, std::string("曲.wav"));
    std::cerr.rdbuf(old);
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(err.str(), c.stderrText);
    EXPECT_EQ(handOver.sent, std::vector<std::string>{"曲.wav"});
    // The streamed message is evaluated only on failure, so shown[0] is read only when a box
    // exists.
    EXPECT_TRUE(w.dialogs.shown.empty()) << w.dialogs.shown[0].text;
    EXPECT_FALSE(frontend.ran);
    EXPECT_EQ(handOver.listens, 0);
  }
}

// Both a normal run and a throwing Run return 0 and release the lock; the thrown text reaches
// ShowException.
TEST(Startup, RunsTheWindowsAndReleasesTheLockAlsoAfterAnEscapedError) {
  for (bool fail : {false, true}) {
    TestWorld w;
    FakeLock lock;
    RecordingHandOver handOver;
    FakeFrontend frontend;
    frontend.throwInRun = fail;
    frontend.handOver = &handOver;
    EXPECT_EQ(RunSonoquill(w.services, lock, handOver, frontend), 0);
    EXPECT_TRUE(frontend.ran);
    EXPECT_TRUE(lock.released);
    EXPECT_EQ(frontend.exception, fail ? "boom" : "");
    // Second starts reach the program exactly while its windows run.
    EXPECT_TRUE(frontend.listenedWhileRunning);
    // Listening is off again once RunSonoquill returns.
    EXPECT_FALSE(handOver.listening);
    EXPECT_TRUE(handOver.sent.empty());
  }
}

// Play is clicked inside Run, so the device opens once; by the time RunSonoquill returns it is
// closed with nothing queued.
TEST(Startup, TheDeviceStopsBeforeTheWindowsThatOwnItsBuffersGo) {
  TestWorld w;
  FakeLock lock;
  RecordingHandOver handOver;
  FakeFrontend frontend;
  frontend.playInRun = true;
  EXPECT_EQ(RunSonoquill(w.services, lock, handOver, frontend), 0);
  EXPECT_EQ(w.device.OpenCount(), 1);
  EXPECT_FALSE(w.device.IsOpen());
  EXPECT_EQ(w.device.QueuedCount(), 0u);
}

}  // namespace
