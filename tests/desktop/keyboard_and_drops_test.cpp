// The desktop around the windows: the keys of the commands, the tab order, the popup menu from
// anywhere in the main window, and files dropped on either window.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "desktop/screen_updater.h"
#include "desktop_world.h"
#include "support/wav_files.h"

namespace {

// The control a focused widget belongs to: itself, or the group whose radio button it is.
std::string ControlOf(QWidget* widget, const desktop::FormWindow& window) {
  // The walk climbs from the focused widget until it meets a direct child of the window, so a
  // radio button inside a group reports the group's name rather than its own.
  for (QWidget* w = widget; w != nullptr && w != &window; w = w->parentWidget()) {
    if (w->parentWidget() == &window) return w->objectName().toStdString();
  }
  // Reached when the widget is null, is the window itself, or has no ancestor that is a direct
  // child of this window, as when the focus is in another window.
  return "(none)";
}

TEST(Keyboard, TabVisitsTheControlsInTheMainWindowsOrder) {
  DesktopWorld d;
  d.window1.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window1));
  DesktopWorld::Find(d.window1, "Button1")->setFocus();
  std::vector<std::string> visited{ControlOf(QApplication::focusWidget(), d.window1)};
  // Twelve presses from Button1 visit the eleven other controls and land on Button1 again, which
  // shows that the order wraps round; the expected list holds the start plus twelve.
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(ControlOf(QApplication::focusWidget(), d.window1));
  }
  EXPECT_EQ(visited,
            (std::vector<std::string>{"Button1", "ScrollBox1", "Button2", "Memo1", "RadioGroup1",
                                      "Button3", "Button4", "RadioGroup2", "TrackBar1",
                                      "RadioGroup3", "RadioGroup4", "Button5", "Button1"}));
  // Shift+Tab goes back the same way.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  // From Button1 one Shift+Tab wraps back to the last control, and a second goes one further back.
  EXPECT_EQ(ControlOf(QApplication::focusWidget(), d.window1), "Button5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(ControlOf(QApplication::focusWidget(), d.window1), "RadioGroup4");
}

TEST(Keyboard, TheKeysOfTheCommandsActInTheWindowThatHasTheFocus) {
  DesktopWorld d;
  d.window1.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window1));
  // The dialog gets an empty answer, so Ctrl+O asks for a file and nothing is loaded.
  d.world.dialogs.AnswerOpen(std::nullopt);
  QTest::keyClick(&d.window1, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(d.world.dialogs.openOptions.size(), 1u) << "Ctrl+O asks for a file";
  QTest::keyClick(&d.window1, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(d.world.form1.StatusBar1.PanelText(1), "OK") << "Ctrl+G generates";

  // In the right-channel window, Ctrl+Q ends the program through the main window.
  d.world.form1.RadioGroup2.SetItemIndex(1);
  d.window2.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window2));
  d.world.dialogs.AnswerOpen(std::nullopt);
  QTest::keyClick(&d.window2, Qt::Key_O, Qt::ControlModifier);
  // The count stays at the one ask from the main window, so Ctrl+O in window2 asked for nothing.
  EXPECT_EQ(d.world.dialogs.openOptions.size(), 1u) << "the right-channel window has no Open";
  // The answer given for window2 went unused; clearing it leaves none for a later dialog to take.
  d.world.dialogs.openAnswers.clear();
  bool ended = false;
  d.world.form1.OnClosed = [&] { ended = true; };
  QTest::keyClick(&d.window2, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(ended);
  EXPECT_EQ(d.world.app.ClipboardImage, nullptr) << "through the main window's close handler";
}

TEST(Keyboard, CtrlQInEitherWindowEndsTheProgramThroughTheMainWindow) {
  // Each pass builds its own DesktopWorld, so the first pass's closed program cannot affect the
  // second.
  for (const bool inRight : {false, true}) {
    SCOPED_TRACE(inRight ? "in the right-channel window" : "in the main window");
    DesktopWorld d;
    d.world.form1.RadioGroup2.SetItemIndex(1);
    desktop::FormWindow& window = inRight ? d.window2 : d.window1;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool ended = false;
    d.world.form1.OnClosed = [&] { ended = true; };
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(ended);
    EXPECT_EQ(d.world.app.ClipboardImage, nullptr) << "through the main window's close handler";
    // The main window is hidden even when Ctrl+Q was pressed in the right-channel window.
    EXPECT_FALSE(d.window1.isVisible());
  }
}

TEST(Keyboard, TheButtonsNameTheirKeysInTheirTooltips) {
  DesktopWorld d;
  const struct {
    const char* button;
    const char* tip;
  } cases[] = {
      {"Button2", "生成 (Ctrl+G)"}, {"Button3", "再生 (Ctrl+P)"}, {"Button4", "停止 (Ctrl+T)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopWorld::Find(d.window1, c.button)->toolTip().toStdString(), c.tip);
  }
}

TEST(PopupMenu, ARightClickOnTheLogOpensTheMainWindowsMenu) {
  DesktopWorld d;
  auto* memo = DesktopWorld::Find<QPlainTextEdit>(d.window1, "Memo1");
  ASSERT_NE(memo, nullptr);
  // A right click on the viewport of a QPlainTextEdit would normally show the editor's own text
  // menu; the window's menu must appear instead.
  QTest::mouseClick(memo->viewport(), Qt::RightButton, {}, QPoint(40, 40));
  QMenu* menu = d.window1.PopupMenuWidget();
  ASSERT_NE(menu, nullptr) << "the log's own text menu opened instead";
  EXPECT_TRUE(menu->isVisible());
  // QMenu keeps separators as actions too, so the count covers the whole menu, separators
  // included.
  EXPECT_EQ(menu->actions().size(), 18);
  menu->close();
}

// A drag that enters the window and drops at (100, 100): whether the window took it as it
// entered (what the pointer shows while dragging) and whether it took the drop.
struct DragAnswer {
  bool entered;
  bool dropped;
};
// The drop is built on the same mime data as the enter, so both events see exactly the same files.
DragAnswer DragOnto(desktop::FormWindow& window, QMimeData& data) {
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  // Sent whatever the answer, so that a drop the enter refused is seen to be refused too.
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  return {enter.isAccepted(), drop.isAccepted()};
}

QUrl Local(const std::string& path) {
  // fromLocalFile makes a file: URL, which counts as local; the https URLs in the cases below do
  // not.
  return QUrl::fromLocalFile(QString::fromStdString(path));
}

TEST(Drops, OnlyOneLocalWaveFileIsTakenAndAnythingElseIsRefusedWhileDragging) {
  TempDir dir;
  // Eight thousand 16-bit samples in one channel make 16000 data bytes, the size the next test
  // checks after loading.
  const auto wave = Wave16(1, 8000, PatternSamples(8000));
  const std::string mono = dir.Write("声.wav", wave);
  const std::string other = dir.Write("other.wav", wave);
  // Whatever they hold, names without the ".wav" ending are not taken.
  const std::string text = dir.Write("notes.txt", wave);
  const std::string bare = dir.Write("songwav", wave);
  const std::string doubled = dir.Write("song.wav.txt", wave);

  struct Refused {
    const char* what;
    std::function<void(QMimeData&)> fill;
  };
  // Each case fills a fresh QMimeData, and both the enter and the drop must be refused.
  const std::vector<Refused> refused = {
      {"text naming a WAV file", [&](QMimeData& m) { m.setText(QString::fromStdString(mono)); }},
      {"a remote WAV file", [](QMimeData& m) { m.setUrls({QUrl("https://sonoquill.org/a.wav")}); }},
      {"a .txt file", [&](QMimeData& m) { m.setUrls({Local(text)}); }},
      {"a name ending in wav without the dot", [&](QMimeData& m) { m.setUrls({Local(bare)}); }},
      {"a name with .wav inside", [&](QMimeData& m) { m.setUrls({Local(doubled)}); }},
      {"two WAV files",
       [&](QMimeData& m) {
         // Two local WAV files are refused together, since only a single file is taken.
         m.setUrls({Local(mono), Local(other)});
       }},
      {"a WAV file and a remote one",
       [&](QMimeData& m) {
         // A local WAV file is refused even when it comes second in the list after a remote one.
         m.setUrls({QUrl("https://sonoquill.org/x.wav"), Local(mono)});
       }},
      {"no files at all", [](QMimeData& m) { m.setUrls({}); }},
  };
  DesktopWorld d;
  // The same DesktopWorld serves every case in both windows, so LoadedDataBytes still being 0 at
  // the end shows that no drag loaded anything.
  for (desktop::FormWindow* window : {&d.window1, &d.window2}) {
    for (const Refused& drag : refused) {
      SCOPED_TRACE(window->objectName().toStdString() + ": " + drag.what);
      QMimeData data;
      drag.fill(data);
      const DragAnswer answer = DragOnto(*window, data);
      EXPECT_FALSE(answer.entered);
      EXPECT_FALSE(answer.dropped);
      EXPECT_EQ(d.world.app.LoadedDataBytes, 0u);
    }
  }
}

TEST(Drops, ALocalWaveFileDroppedOnEitherWindowOpensWhateverTheCaseOfItsEnding) {
  TempDir dir;
  const std::string mono = dir.Write("声.wav", Wave16(1, 8000, PatternSamples(8000)));
  const std::string stereo = dir.Write("SECOND.WAV", Wave16(2, 8000, PatternSamples(16000)));
  // One channel of 16000 samples gives 32000 data bytes, which is checked after the drop.
  const std::string mixed = dir.Write("third.Wav", Wave16(1, 8000, PatternSamples(16000)));
  DesktopWorld d;
  const auto& memo = d.world.form1.Memo1;

  QMimeData first;
  first.setUrls({Local(mono)});
  const DragAnswer answer = DragOnto(d.window1, first);
  EXPECT_TRUE(answer.entered);
  EXPECT_TRUE(answer.dropped);
  EXPECT_EQ(d.world.app.LoadedFileName, mono);
  EXPECT_EQ(d.world.app.LoadedDataBytes, 16000u);
  EXPECT_EQ(memo.Lines().back(), "");

  QMimeData second;
  second.setUrls({Local(stereo)});
  // A drop on the right-channel window loads the file too, replacing the one loaded before.
  EXPECT_TRUE(DragOnto(d.window2, second).dropped);
  EXPECT_EQ(d.world.app.LoadedFileName, stereo);
  EXPECT_EQ(d.world.form1.settings.ChannelCount(), 2);

  QMimeData third;
  third.setUrls({Local(mixed)});
  // Mixed case in the ending is accepted, like the upper-case ending before it.
  EXPECT_TRUE(DragOnto(d.window1, third).dropped);
  EXPECT_EQ(d.world.app.LoadedFileName, mixed);
  EXPECT_EQ(d.world.app.LoadedDataBytes, 32000u);
}

// A stereo file of `bytes` bytes of silence: read and written in several pieces, each of which
// lets the windows repaint.
std::string LongSilence(const TempDir& dir, const std::string& name, std::uint32_t bytes) {
  const std::string path = dir.File(name);
  // FmtChunk(1, 2, 48000, 16) describes two channels at 48000 Hz with 16 bits; the RIFF size 36 +
  // bytes counts "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's header (8).
  Bytes header = RiffBytes({FmtChunk(1, 2, 48000, 16)}, "WAVE", 36 + bytes);
  PutLE(header, 0x61746164, 4);  // "data"
  // The data chunk's size is the number of bytes of silence that follow.
  PutLE(header, bytes, 4);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(header.data()),
             static_cast<std::streamsize>(header.size()));
  // Growing the file fills it with zero bytes, which is silence, so the 20 MiB never has to be
  // held in memory; the header is 44 bytes, as the saved size check below assumes.
  std::filesystem::resize_file(path, header.size() + bytes);
  return path;
}

// A long Open or Save lets the windows repaint in the middle, and the front-end handles the events
// that only paint. A file dropped then is refused: opening it would replace the data that the
// command is reading or writing.
TEST(Drops, AFileDroppedWhileALongOpenOrSaveRepaintsIsRefused) {
  TempDir dir;
  // 20u << 20 is 20 MiB, large enough that the command reads or writes in several pieces.
  constexpr std::uint32_t kBytes = 20u << 20;
  const std::string opened = LongSilence(dir, "long.wav", kBytes);
  const std::string dropped = dir.Write("dropped.wav", Wave16(2, 8000, PatternSamples(16000)));
  const std::string saved = dir.File("saved.wav");
  const struct {
    const char* what;
    bool save;
  } cases[] = {{"Open", false}, {"Save", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopWorld d;
    TForm1& f = d.world.form1;
    // For Save, the long file is opened first, before any hook is set, so that the save has data
    // to write.
    if (c.save) f.files.OpenWaveFile(opened);
    f.files.progressDelay = std::chrono::milliseconds(0);

    // The front-end's own update, with a drop arriving while it lets the windows repaint.
    desktop::QtScreenUpdater screen;
    int drops = 0;
    int taken = 0;
    // The command calls this hook each time it lets the windows repaint; the drop is posted as a
    // queued call so that it runs inside screen.Update, while the command is still under way.
    d.world.screen.during = [&] {
      // Once the queued drop has run, drops is 1 and no further drop is posted.
      if (drops == 0) {
        QMetaObject::invokeMethod(
            &d.window1,
            [&] {
              QMimeData files;
              files.setUrls({Local(dropped)});
              ++drops;
              if (DragOnto(d.window1, files).dropped) ++taken;
            },
            Qt::QueuedConnection);
      }
      screen.Update();
    };
    if (c.save) {
      d.world.dialogs.AnswerSave({true, saved});
      f.files.Save();
    } else {
      f.files.OpenWaveFile(opened);
    }
    // Cleared so that no later repaint runs a hook that refers to this pass's locals.
    d.world.screen.during = nullptr;

    EXPECT_EQ(drops, 1) << "the drop arrived in the middle of the command";
    EXPECT_EQ(taken, 0);
    // The name and size of the long file are unchanged, so the refused drop replaced nothing.
    EXPECT_EQ(d.world.app.LoadedFileName, opened);
    EXPECT_EQ(d.world.app.LoadedDataBytes, kBytes);
    if (c.save) {
      // The saved file is the 44-byte header plus all of the data.
      EXPECT_EQ(std::filesystem::file_size(saved), 44u + kBytes);
      EXPECT_EQ(f.Memo1.Lines().back(), "出力ファイル：" + saved);
    }
  }
}

}  // namespace
