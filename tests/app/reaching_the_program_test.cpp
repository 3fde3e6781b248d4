// How a user reaches the program besides its menus: the command line, the keys of the commands,
// and a file given at start.
#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "support/test_world.h"
#include "support/wav_files.h"

namespace {

// Tests of the ways into the program besides its menus. ParseCommandLine turns arguments into a
// CommandLine with an action, first file, ignored files, option values and a problem text. The
// keyboard shortcuts of both editor windows are checked, along with a file given at start or
// handed over by a later start. Shortcut tests act through PressKeys and read the same state the
// menu items and buttons change. The start-up tests run RunSonoquill with NoLock and a Frontend
// whose Run calls the started callback before its checks, so a file given at start must already be
// open by then. A handed-over file is compared against what the Open item and its dialog leave
// behind.
TEST(CommandLine, FilesAndOptionsAreReadAsAShellUserExpects) {
  using cli::CommandLine;
  using Action = CommandLine::Action;
  // Per case: the arguments, the expected action, the file to open, the later files that are
  // ignored, and the option reported as unknown.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> file;
    std::vector<std::string> ignored;
    std::string unknown;
  } cases[] = {
      {{}, Action::Run, std::nullopt, {}, ""},
      {{"song.wav"}, Action::Run, "song.wav", {}, ""},
      {{"曲.wav", "b.wav", "c.wav"}, Action::Run, "曲.wav", {"b.wav", "c.wav"}, ""},
      {{"--version"}, Action::PrintVersion, std::nullopt, {}, ""},
      {{"song.wav", "--help"}, Action::PrintUsage, "song.wav", {}, ""},
      {{"-h"}, Action::PrintUsage, std::nullopt, {}, ""},
      {{"--verbose", "song.wav"}, Action::UsageError, std::nullopt, {}, "--verbose"},
      {{"-x"}, Action::UsageError, std::nullopt, {}, "-x"},
      {{"--", "--version"}, Action::Run, "--version", {}, ""},  // a file of that name
      {{"-"}, Action::Run, "-", {}, ""},
  };
  // Traced from the table: "曲.wav b.wav c.wav" opens the first and ignores the other two. "--help"
  // after a file still prints usage but keeps the file. "--verbose" is unknown, so the result is
  // UsageError with no file. After "--", "--version" is a file name, and a lone "-" is a file, not
  // an option.
  for (const auto& c : cases) {
    const CommandLine line = cli::ParseCommandLine(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.ignoredFiles, c.ignored);
    EXPECT_EQ(line.unknownOption, c.unknown);
  }
  // The usage text must name --version.
  EXPECT_NE(cli::UsageText().find("--version"), std::string::npos);
}

// An option given twice is a mistake the user hears of, not a silent override; every option with
// a value also takes it as --option=value.
TEST(CommandLine, EachOptionOnceAndWithItsValueAttachedOrApart) {
  using cli::CommandLine;
  using Action = CommandLine::Action;
  using Args = std::vector<std::string>;
  // Smallest valid render and draw lines, each with an input and -o; the cases append options to
  // them.
  const Args render = {"--render", "a.png", "-o", "out.wav"};
  const Args draw = {"--draw", "in.wav", "-o", "out.png"};
  // `line` is taken by value, so each case extends its own copy and the base lines stay as
  // written.
  const auto with = [](Args line, const Args& more) {
    line.insert(line.end(), more.begin(), more.end());
    return line;
  };
  // Values a case does not set come out as the defaults in the table: rate 44100, second 0,
  // interval 100 ms.
  const struct {
    Args arguments;
    Action action;
    std::string output;
    int rate;
    int second;
    int intervalMs;
  } accepted[] = {
      {with(render, {"--rate=22050"}), Action::Render, "out.wav", 22050, 0, 100},
      {with(render, {"--rate", "22050", "--interval=10"}), Action::Render, "out.wav", 22050, 0, 10},
      {{"--wavetable", "a.png", "-o", "t.wav", "--rate=8000"},
       Action::Wavetable,
       "t.wav",
       8000,
       0,
       100},
      {with(draw, {"--second=3", "--right"}), Action::Draw, "out.png", 44100, 3, 100},
      {{"--", "--rate=8000"}, Action::Run, "", 44100, 0, 100},  // a file of that name
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine line = cli::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.problem, "");
    EXPECT_EQ(line.output, c.output);
    EXPECT_EQ(line.rate, c.rate);
    EXPECT_EQ(line.second, c.second);
    EXPECT_EQ(line.intervalMs, c.intervalMs);
  }
  // Each refused line must give UsageError with exactly this text. A repeat is caught across both
  // spellings even with an equal value, as in "--rate=8000 --rate 8000". An empty value
  // ("--rate=") fails like a non-number, and an interval of 50 fails because only 10 or 100 are
  // taken.
  const struct {
    Args arguments;
    std::string problem;
  } refused[] = {
      {with(render, {"-o", "other.wav"}), "-o is given more than once"},
      {with(render, {"--rate", "8000", "--rate", "22050"}), "--rate is given more than once"},
      {with(render, {"--rate=8000", "--rate", "8000"}), "--rate is given more than once"},
      {with(render, {"--interval=10", "--interval=100"}), "--interval is given more than once"},
      {with(draw, {"--second", "1", "--second=2"}), "--second is given more than once"},
      {with(draw, {"--right", "--right"}), "--right is given more than once"},
      {with(render, {"--rate="}), "--rate needs a rate from 100 to 48000 Hz"},
      {with(render, {"--rate=fast"}), "--rate needs a rate from 100 to 48000 Hz"},
      {with(render, {"--interval=50"}), "--interval is 10 or 100"},
      {with(draw, {"--right=yes"}), "--right takes no value"},
      {{"--version=2"}, "--version takes no value"},
      {{"--bogus=1"}, "unknown option --bogus=1"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine line = cli::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::UsageError);
    EXPECT_EQ(line.problem, c.problem);
  }
  // "--" also makes an argument with "=" a file name; no option is split out of it.
  EXPECT_EQ(cli::ParseCommandLine({"--", "--rate=8000"}).file, "--rate=8000");
  // The usage text must carry the sentence about the header rate.
  EXPECT_NE(cli::UsageText().find("header always says 44100 Hz"), std::string::npos);
}

// A copy of a 40 x 30 region in Copy mode, as a user makes it in `f`.
void CopyARegion(EditorForm& f) {
  // Item 2 is Copy mode (0 is Paint, as the case table below notes); the drag from (100, 100) to
  // (140, 130) spans 40 x 30.
  f.RadioGroup3.SetItemIndex(2);
  Drag(f, {{100, 100}, {140, 130}});
  f.PressKeys("Ctrl+C");
}

TEST(Shortcuts, CopyAndPasteActOnlyWhereTheirMenuItemsWouldBeEnabled) {
  // One shortcut case: a copy made first in the main window or not, then keys sent to one window
  // in a given mode.
  struct Case {
    const char* what;
    bool copyInMain;  // a region copied in the main window first
    int mode;         // of the window the keys go to: 0 Paint, 2 Copy
    bool inRight;     // the keys go to the right-channel window
    const char* keys;
    bool pastePending;  // a floating image shows in that window afterwards
  };
  const Case cases[] = {
      {"paste in Copy mode after a copy", true, 2, false, "Ctrl+V", true},
      {"paste in Paint mode", true, 0, false, "Ctrl+V", false},
      {"paste with nothing copied", false, 2, false, "Ctrl+V", false},
      {"paste in the other window's Copy mode", true, 2, true, "Ctrl+V", true},
      {"paste in the other window's Paint mode", true, 0, true, "Ctrl+V", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    w.form1.RadioGroup2.SetItemIndex(1);
    if (c.copyInMain) CopyARegion(w.form1);
    // Both windows are used through EditorForm, so the same calls reach either one.
    EditorForm& target = c.inRight ? static_cast<EditorForm&>(w.form2) : w.form1;
    target.RadioGroup3.SetItemIndex(c.mode);
    target.PressKeys(c.keys);
    // A visible Image3 is how a pending paste shows; it appears only in Copy mode and only after a
    // copy, in either window.
    EXPECT_EQ(target.Image3.Visible(), c.pastePending);
  }
  // Copy itself: taken in Copy mode, in either window, and nothing in Paint mode.
  for (const int mode : {0, 2}) {
    TestWorld w;
    w.form1.RadioGroup2.SetItemIndex(1);
    w.form2.RadioGroup3.SetItemIndex(2);
    Drag(w.form2, {{100, 100}, {140, 130}});
    w.form2.RadioGroup3.SetItemIndex(mode);
    w.form2.PressKeys("Ctrl+C");
    // A copy taken from the 40-pixel-wide region makes the clipboard image 40 wide and enables K7;
    // in Paint mode the width stays 0 and K7 stays disabled as at start.
    EXPECT_EQ(w.app.ClipboardImage->Width(), mode == 2 ? 40 : 0) << mode;
    EXPECT_EQ(w.form1.K7.Enabled(), mode == 2) << mode;
  }
}

TEST(Shortcuts, TheCommandKeysOfTheMainWindowDoWhatTheirItemsAndButtonsDo) {
  TestWorld w;
  TForm1& f = w.form1;
  // Answering No to the new-document question keeps the data, so the later keys act on an
  // unchanged window.
  w.dialogs.AnswerBox(ui::IDNO);
  f.PressKeys("Ctrl+N");
  EXPECT_EQ(w.dialogs.shown.back().text,
            "新規作成を行うと現在編集中のデータは初期化されます。よろしいですか？");
  // The open dialog is cancelled; the test only counts that Ctrl+O showed it.
  w.dialogs.AnswerOpen(std::nullopt);
  f.PressKeys("Ctrl+O");
  EXPECT_EQ(w.dialogs.openOptions.size(), 1u);
  // A scripted answer for the save dialog; again only the dialog's showing is counted.
  w.dialogs.AnswerSave({false, "NoName"});
  f.PressKeys("Ctrl+S");
  EXPECT_EQ(w.dialogs.saveOptions.size(), 1u);

  f.PressKeys("Ctrl+P");
  EXPECT_TRUE(f.playback.IsPlaying());
  f.PressKeys("Ctrl+P");  // "再生" is disabled while it plays
  // One open proves the second Ctrl+P started nothing.
  EXPECT_EQ(w.device.OpenCount(), 1);
  // Generating is refused while playing and says so in the log; after Ctrl+T stops playback, the
  // same key succeeds and the status panel reads OK.
  f.PressKeys("Ctrl+G");
  EXPECT_EQ(f.Memo1.Lines().back(), "再生中は生成できません。");
  f.PressKeys("Ctrl+T");
  EXPECT_FALSE(f.playback.IsPlaying());
  f.PressKeys("Ctrl+G");
  EXPECT_EQ(f.StatusBar1.PanelText(1), "OK");

  // The right-channel window has none of these.
  w.form2.PressKeys("Ctrl+N");
  w.form2.PressKeys("Ctrl+O");
  // Still one dialog, so Ctrl+O in the right-channel window opened nothing.
  EXPECT_EQ(w.dialogs.openOptions.size(), 1u);
}

// From either window, Ctrl+Q closes the main window through its close handler: OnClosed runs and
// the clipboard image is released.
TEST(Shortcuts, CtrlQInEitherWindowEndsTheProgramThroughTheMainWindowsCloseHandler) {
  for (const bool inRight : {false, true}) {
    SCOPED_TRACE(inRight ? "in the right-channel window" : "in the main window");
    TestWorld w;
    w.form1.RadioGroup2.SetItemIndex(1);
    ASSERT_NE(w.app.ClipboardImage, nullptr);
    bool ended = false;
    w.form1.OnClosed = [&] { ended = true; };
    EditorForm& window = inRight ? static_cast<EditorForm&>(w.form2) : w.form1;
    window.PressKeys("Ctrl+Q");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(w.form1.Closed());
    EXPECT_EQ(w.app.ClipboardImage, nullptr) << "FormClose released what the window owns";
  }
}

// Always acquires, so RunSonoquill goes straight to the windows.
class NoLock : public InstanceLock {
 public:
  bool TryAcquire() override { return true; }
  void Release() override {}
};

// Runs what the command line asked for, then `check`; `ran` says whether the windows ran at all.
class ShowingFrontend : public Frontend {
 public:
  // Called inside Run after started(), so it sees the windows with any start-up file already
  // handled.
  std::function<void(TForm1&)> check;
  bool ran = false;
  void Run(TForm1& f1, TForm2&, const std::function<void()>& started,
           const std::function<void(const std::string&)>&) override {
    ran = true;
    started();
    check(f1);
  }
  // No error is expected to escape in these runs, so any report fails the test.
  void ShowException(const std::string& what) override { ADD_FAILURE() << what; }
};

TEST(Startup, AFileGivenAtStartOpensAsOpenDoesAfterItsDialog) {
  TempDir dir;
  const std::string good = dir.Write("曲.wav", Wave16(2, 8000, PatternSamples(16000)));
  // An 8-bit file, which Open refuses with a box.
  const std::string bad =
      dir.Write("eight.wav", RiffBytes({FmtChunk(1, 1, 8000, 8), DataChunk({1, 2})}));
  {
    TestWorld w;
    NoLock lock;
    RecordingHandOver handOver;
    ShowingFrontend frontend;
    frontend.check = [&](TForm1& f) {
      EXPECT_EQ(f.Memo1.Lines()[2], good);
      EXPECT_EQ(f.Memo1.Lines()[4], "32000 bytes of wave data loaded from file.");
      EXPECT_EQ(f.StatusBar1.PanelText(2), "16bit 8000Hz ステレオ");
      // RadioGroup1 is disabled once a file is loaded; after the refused file it stays enabled.
      EXPECT_FALSE(f.RadioGroup1.Enabled());
      EXPECT_TRUE(w.dialogs.openOptions.empty()) << "no dialog";
    };
    EXPECT_EQ(RunSonoquill(w.services, lock, handOver, frontend, good), 0);
    EXPECT_TRUE(frontend.ran);
  }
  {
    TestWorld w;
    NoLock lock;
    RecordingHandOver handOver;
    ShowingFrontend frontend;
    w.dialogs.AnswerBox(ui::IDOK);
    frontend.check = [&](TForm1& f) {
      EXPECT_EQ(w.dialogs.shown.back().text, "16bitフォーマット以外のファイルは非対応です。");
      EXPECT_EQ(f.Memo1.Lines().back(), "");
      EXPECT_TRUE(f.RadioGroup1.Enabled()) << "still drawing";
      EXPECT_EQ(f.StatusBar1.PanelText(2), "");
    };
    EXPECT_EQ(RunSonoquill(w.services, lock, handOver, frontend, bad), 0);
    EXPECT_TRUE(frontend.ran);
  }
}

// The running program's windows get files from second starts ("Open with" in a file manager).
class HandingOverFrontend : public Frontend {
 public:
  // Files passed to handedOver in order after started(); `raised` counts calls of
  // OnBroughtToFront.
  std::vector<std::string> files;
  int raised = 0;
  std::function<void(TForm1&)> check;
  void Run(TForm1& f1, TForm2&, const std::function<void()>& started,
           const std::function<void(const std::string&)>& handedOver) override {
    f1.OnBroughtToFront = [this] { ++raised; };
    started();
    for (const std::string& file : files) handedOver(file);
    check(f1);
  }
  void ShowException(const std::string& what) override { ADD_FAILURE() << what; }
};

// What the main window shows after an Open: its log, the boxes, the format panel, and the data
// it loaded.
struct Opened {
  std::vector<std::string> memo;
  std::vector<std::string> boxes;
  std::string format;
  std::uint32_t loadedBytes;
  // All four parts must match, so a difference in the log, a box, the format panel or the byte
  // count fails the comparison.
  bool operator==(const Opened& o) const {
    return memo == o.memo && boxes == o.boxes && format == o.format && loadedBytes == o.loadedBytes;
  }
};

// Snapshots the main window after an Open, with each box as "title: text".
Opened Look(TForm1& f, const ScriptedDialogs& dialogs) {
  Opened seen{f.Memo1.Lines(), {}, f.StatusBar1.PanelText(2), f.app.LoadedDataBytes};
  for (const ShownBox& box : dialogs.shown) seen.boxes.push_back(box.title + ": " + box.text);
  return seen;
}

// Readable form of an Opened for the failure message, since Opened has no printer of its own.
std::string Describe(const Opened& o) {
  return testing::PrintToString(o.memo) + " " + testing::PrintToString(o.boxes) + " " + o.format +
         " " + std::to_string(o.loadedBytes);
}

TEST(Startup, AFileHandedOverOpensAsOpenDoesAfterItsDialogAndRaisesTheMainWindow) {
  TempDir dir;
  const std::string good = dir.Write("曲.wav", Wave16(2, 8000, PatternSamples(16000)));
  const std::string bad =
      dir.Write("eight.wav", RiffBytes({FmtChunk(1, 1, 8000, 8), DataChunk({1, 2})}));
  // Both the good file and the refused one are compared, so the error path must match the dialog
  // path too.
  for (const std::string& file : {good, bad}) {
    SCOPED_TRACE(file);
    // The user's way: "開く..." and its dialog.
    TestWorld byDialog;
    byDialog.dialogs.AnswerOpen(file);
    // Every box is answered OK, so the refusal box of the 8-bit file returns at once on both
    // paths.
    byDialog.dialogs.AnswerAnyBox = [](const ShownBox&) { return ui::IDOK; };
    byDialog.form1.K4Click();
    const Opened expected = Look(byDialog.form1, byDialog.dialogs);
    // Ensures the reference Open did write something, so two empty results cannot pass as equal.
    ASSERT_GT(expected.memo.size(), 2u) << "the Open wrote nothing";

    TestWorld w;
    w.dialogs.AnswerAnyBox = [](const ShownBox&) { return ui::IDOK; };
    NoLock lock;
    RecordingHandOver handOver;
    HandingOverFrontend frontend;
    frontend.files = {file};
    bool checked = false;
    frontend.check = [&](TForm1& f) {
      checked = true;
      const Opened seen = Look(f, w.dialogs);
      // The handed-over file must leave the same log, boxes, format and data as the dialog path,
      // raise the main window once, and show no dialog.
      EXPECT_TRUE(seen == expected) << Describe(seen) << "\n  expected " << Describe(expected);
      EXPECT_EQ(frontend.raised, 1);
      EXPECT_TRUE(w.dialogs.openOptions.empty()) << "no dialog";
    };
    EXPECT_EQ(RunSonoquill(w.services, lock, handOver, frontend), 0);
    EXPECT_TRUE(checked);
  }
}

}  // namespace
