// The Qt message boxes and file dialogs behind the program's dialog services, and the glyph
// source for Japanese text drawn into pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "desktop/qt_dialogs.h"
#include "desktop/qt_glyph_source.h"
#include "desktop/title_bar_frame.h"
#include "platform/gdi/canvas.h"
#include "platform/os/cross_thread_poster.h"
#include "platform/os/session_end_signal.h"
#include "support/temp_dir.h"

namespace {

// Runs `step` on the modal dialog that is open once the event loop has shown it.
void WhenModalShows(std::function<void(QWidget*)> step) {
  // Posting with a zero delay lets the call below enter its modal loop first. qWaitFor then polls
  // up to 5000 ms for the modal widget. A failed ASSERT here leaves only this lambda.
  QTimer::singleShot(0, [step = std::move(step)] {
    QWidget* modal = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000);
    ASSERT_TRUE(shown);
    step(modal);
  });
}

// A dialog the test failed to close would wait forever: after a while every dialog still open
// is closed and the test fails.
class ModalWatchdog {
 public:
  // The timer repeats every 10000 ms while the watchdog lives. Each timeout records a failure and
  // rejects every visible top-level dialog, so a blocked Show or AskOpen returns.
  ModalWatchdog() {
    timer_.setInterval(10000);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      ADD_FAILURE() << "a dialog was left open";
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
          dialog->reject();
        }
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// Null when the box has no such button, which is how the tests tell Yes/No boxes from Ok boxes.
QAbstractButton* ButtonOf(QMessageBox& box, QMessageBox::StandardButton which) {
  return box.button(which);
}

// One box to show: its flags, the icon expected, whether Yes and No replace Ok, the button the
// test presses, and the answer Show must then return.
struct BoxCase {
  unsigned flags;
  QMessageBox::Icon icon;
  bool yesNo;
  QMessageBox::StandardButton press;
  int answer;
};

TEST(QtMessageBoxService, FlagsPickIconAndButtonsAndTheAnswerIsTheButtonPressed) {
  // MB_ICONSTOP and MB_ICONHAND both map to Critical. MB_OK alone shows no icon.
  const BoxCase cases[] = {
      {ui::MB_ICONSTOP, QMessageBox::Critical, false, QMessageBox::Ok, ui::IDOK},
      {ui::MB_YESNO | ui::MB_ICONHAND, QMessageBox::Critical, true, QMessageBox::Yes, ui::IDYES},
      {ui::MB_YESNO | ui::MB_ICONQUESTION, QMessageBox::Question, true, QMessageBox::No, ui::IDNO},
      {ui::MB_ICONEXCLAMATION, QMessageBox::Warning, false, QMessageBox::Ok, ui::IDOK},
      {ui::MB_ICONINFORMATION, QMessageBox::Information, false, QMessageBox::Ok, ui::IDOK},
      {ui::MB_OK, QMessageBox::NoIcon, false, QMessageBox::Ok, ui::IDOK},
  };
  ModalWatchdog watchdog;
  desktop::QtMessageBoxService boxes;
  for (const BoxCase& c : cases) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text, title, yesText;
    bool hasYes = false, hasNo = false, hasOk = false;
    // The lambda captures locals by reference. It runs inside Show's modal loop, before Show
    // returns, so the values are set by the time they are checked.
    WhenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      icon = box->icon();
      text = box->text();
      title = box->windowTitle();
      hasYes = ButtonOf(*box, QMessageBox::Yes) != nullptr;
      hasNo = ButtonOf(*box, QMessageBox::No) != nullptr;
      hasOk = ButtonOf(*box, QMessageBox::Ok) != nullptr;
      if (hasYes) yesText = ButtonOf(*box, QMessageBox::Yes)->text();
      ButtonOf(*box, c.press)->click();
    });
    const int answer = boxes.Show("消去します。\r\nよろしいですか？", "Sonoquill - Rch", c.flags);
    EXPECT_EQ(answer, c.answer) << c.flags;
    EXPECT_EQ(icon, c.icon) << c.flags;
    EXPECT_EQ(hasYes, c.yesNo) << c.flags;
    EXPECT_EQ(hasNo, c.yesNo) << c.flags;
    EXPECT_EQ(hasOk, !c.yesNo) << c.flags;
    // The "\r\n" passed to Show reaches the box as "\n".
    EXPECT_EQ(text, QStringLiteral("消去します。\nよろしいですか？"));
    EXPECT_EQ(title, QStringLiteral("Sonoquill - Rch"));
    if (c.yesNo) {
      EXPECT_TRUE(yesText.contains(QStringLiteral("はい"))) << yesText.toStdString();
    }
  }
}

TEST(QtMessageBoxService, ABoxIsWideEnoughForItsTitleBesideTheTitleBarsButtons) {
  ModalWatchdog watchdog;
  desktop::QtMessageBoxService boxes;
  const struct {
    std::string text;
    std::string title;
  } cases[] = {
      {"エラーコード: 1", "MMIO エラー"},
      {"Error Opening File.", "エラー"},
      {"消去しますか？", "Sonoquill - Rch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    int width = 0;
    int needed = 0;
    WhenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      // A title bar centres the title, in a bold font of at least 14 pixels, between the icon and
      // up to three buttons, each about as wide as the bar is tall: the title needs its width and
      // the buttons' room on either side.
      QFont bold = box->font();
      bold.setBold(true);
      if (QFontInfo(bold).pixelSize() < 14) bold.setPixelSize(14);
      const int bar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
      // For a 100-pixel title on a 24-pixel bar, needed is 100 + 2 × 3 × 24 = 244.
      needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 2 * 3 * bar;
      width = box->width();
      // Closing the box lets Show return so the next case can run.
      box->button(QMessageBox::Ok)->click();
    });
    boxes.Show(c.text, c.title, ui::MB_OK);
    EXPECT_GE(width, needed);
  }
}

// Where the windows wear a title bar of ours (Wayland), a box wears it too: Qt's own would offer
// a maximise button on a box of fixed size, and draw its title small at any scale.
TEST(QtMessageBoxService, WithTheWindowsTitleBarABoxWearsItTooWithTheSystemMenuAndClose) {
  ModalWatchdog watchdog;
  // ownTitleBar makes the service wrap each box in the program's title bar frame.
  desktop::QtMessageBoxService boxes(std::nullopt, /*ownTitleBar=*/true);
  struct Seen {
    bool framed = false;
    QString title;
    std::vector<QStyle::SubControl> buttons;
    bool wholeUnderTheBar = false;
  };
  const struct {
    unsigned flags;
    int answer;
  } cases[] = {{ui::MB_OK | ui::MB_ICONEXCLAMATION, ui::IDOK}, {ui::MB_YESNO, ui::IDNO}};
  for (const auto& c : cases) {
    Seen seen;
    WhenModalShows([&](QWidget* modal) {
      // The modal widget must be the frame, not the box. An unframed box is closed so Show returns
      // and the failure shows in seen.framed.
      auto* frame = qobject_cast<desktop::TitleBarFrame*>(modal);
      seen.framed = frame != nullptr && frame->isWindow();
      if (frame == nullptr) {
        modal->close();
        return;
      }
      seen.title = frame->windowTitle();
      seen.buttons = frame->Bar().Buttons();
      // The style draws the title and each button offered.
      for (const QStyle::SubControl part :
           {QStyle::SC_TitleBarLabel, QStyle::SC_TitleBarSysMenu, QStyle::SC_TitleBarCloseButton}) {
        EXPECT_FALSE(frame->Bar().PartRect(part).isEmpty()) << "part " << part;
      }
      auto* box = frame->findChild<QMessageBox*>();
      // The box sits at the frame's client position and fills the frame below the bar, with one
      // pixel left under it.
      seen.wholeUnderTheBar = box != nullptr && box->pos() == frame->ClientPos() &&
                              frame->height() == frame->ClientPos().y() + box->height() + 1;
      // Its close button answers as the box's own escape button does.
      frame->Bar().Activate(QStyle::SC_TitleBarCloseButton);
    });
    // The close button gives IDOK for the Ok box and IDNO for the Yes/No box, matching each case's
    // answer.
    EXPECT_EQ(boxes.Show("エラーコード: 1", "MMIO エラー", c.flags), c.answer);
    EXPECT_TRUE(seen.framed) << "the box stands in a frame of ours";
    EXPECT_EQ(seen.title, QStringLiteral("MMIO エラー"));
    EXPECT_EQ(seen.buttons, (std::vector<QStyle::SubControl>{QStyle::SC_TitleBarSysMenu,
                                                             QStyle::SC_TitleBarCloseButton}))
        << "no minimise or maximise on a modal box";
    EXPECT_TRUE(seen.wholeUnderTheBar);
  }
}

TEST(QtMessageBoxService, ABoxClosedWithoutAnAnswerCountsAsNo) {
  ModalWatchdog watchdog;
  desktop::QtMessageBoxService boxes;
  // A rejected Yes/No box, as on Escape or closing the window, returns IDNO rather than IDYES.
  WhenModalShows([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->reject(); });
  EXPECT_EQ(boxes.Show("消去しますか？", "Sonoquill", ui::MB_YESNO), ui::IDNO);
}

// A refused second start's box stands before any window and message pump: a session end
// (SIGTERM) closes it at once with the cautious answer, so the start ends as the program would.
TEST(QtMessageBoxService, ASessionEndClosesABoxShownWithoutTheWindowsPump) {
  ModalWatchdog watchdog;
  ui::MessageQueue queue;
  // SIGTERM is turned into a queued WM_QUERYENDSESSION, and the poster's wake descriptor becomes
  // readable. The boxes watch that descriptor.
  os::CrossThreadPoster poster(queue, {ui::WM_QUERYENDSESSION});
  os::InstallSessionEndSignal(poster);
  desktop::QtMessageBoxService boxes;
  boxes.CloseOnSessionEnd(poster.WakeFd());
  for (const auto& [flags, answer] : {std::pair{ui::MB_ICONSTOP, ui::IDOK},
                                      std::pair{ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDNO}}) {
    bool signalled = false;
    WhenModalShows([&](QWidget*) {
      signalled = true;
      // Raised inside the box's own loop, with no window's message pump running.
      std::raise(SIGTERM);
    });
    // The cautious answer: IDOK for the stop box, IDNO for the question box.
    EXPECT_EQ(boxes.Show("すでに起動しています。", "Sonoquill", flags), answer);
    EXPECT_TRUE(signalled);
    std::uint64_t wakeUps = 0;
    // Reads the 64-bit wake count back to zero.
    ASSERT_EQ(::read(poster.WakeFd(), &wakeUps, sizeof wakeUps), 8);  // taken for the next case
  }
  // Removes the SIGTERM hook so it does not outlive this test.
  os::RemoveSessionEndSignal();
}

TEST(QtMessageBoxService, TheTestModeAnswersEachShownBoxWithItsDefaultButton) {
  // In the test mode no box is shown. Each call returns the default button: IDOK for an Ok box,
  // IDYES for Yes/No.
  desktop::QtMessageBoxService boxes(0);
  EXPECT_EQ(boxes.Show("すでに起動しています。", "Sonoquill", ui::MB_ICONSTOP), ui::IDOK);
  EXPECT_EQ(boxes.Show("よろしいですか？", "Sonoquill", ui::MB_YESNO), ui::IDYES);
}

// The choice dialog: a question box with a button for each answer, in order, and キャンセル.
TEST(QtMessageBoxService, AChoiceOffersItsAnswersAsButtonsAndGivesTheOnePressed) {
  ModalWatchdog watchdog;
  desktop::QtMessageBoxService boxes;
  const std::vector<std::string> choices = {"256 サンプル", "1024 サンプル", "全体で1周期"};
  // An index into `choices` to press, or none to press キャンセル instead.
  for (const std::optional<int> press :
       {std::optional<int>(1), std::optional<int>(2), std::optional<int>()}) {
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    WhenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      icon = box->icon();
      text = box->text();
      QAbstractButton* pressed = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        buttons << b->text();
        if (press &&
            b->text() == QString::fromStdString(choices[static_cast<std::size_t>(*press)])) {
          pressed = b;
        }
        if (!press && b->text() == QStringLiteral("キャンセル")) pressed = b;
      }
      ASSERT_NE(pressed, nullptr);
      pressed->click();
    });
    // Choose returns the pressed choice's index, so pressing "1024 サンプル" gives 1. キャンセル gives
    // nullopt.
    EXPECT_EQ(boxes.Choose("大きさが分かりません。\r\n選んでください。", "Sonoquill", choices),
              press);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(text, QStringLiteral("大きさが分かりません。\n選んでください。"));
    for (const std::string& c : choices) {
      EXPECT_TRUE(buttons.contains(QString::fromStdString(c))) << c;
    }
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル")));
    // Three choices plus キャンセル, and no other button.
    EXPECT_EQ(buttons.size(), 4);
  }
  // Closed without an answer, and in the test mode: cancelled.
  WhenModalShows([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->reject(); });
  // A rejected choice box counts as cancelled, and so does the test mode's automatic answer below.
  EXPECT_EQ(boxes.Choose("選んでください。", "Sonoquill", choices), std::nullopt);
  desktop::QtMessageBoxService autoAnswered(0);
  EXPECT_EQ(autoAnswered.Choose("選んでください。", "Sonoquill", choices), std::nullopt);
}

// With no name, the folder itself.
QString InDir(const TempDir& dir, const std::string& name = "") {
  return QString::fromStdString((dir.path() / name).string());
}

// The filter as a description and a pattern, then the default extension, then the name the save
// dialog starts with.
const ui::FileDialogOptions kWaveOptions{{"Wave files (*.wav)", "*.wav"}, "wav", "NoName"};

TEST(QtFileDialogService, TheSaveDialogStartsFromTheNameAppendsTheExtensionAndAsksBeforeReplacing) {
  ModalWatchdog watchdog;
  TempDir dir;
  desktop::QtFileDialogService files;

  // Cancelled: the name it started with.
  QString startName;
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Wave files (*.wav)"});
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("wav"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    startName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    dialog->reject();
  });
  // Even cancelled, the result's name is the one the dialog started with.
  ui::SaveDialogResult cancelled = files.AskSave(kWaveOptions);
  EXPECT_FALSE(cancelled.confirmed);
  EXPECT_EQ(cancelled.name, "NoName");
  EXPECT_EQ(startName, QStringLiteral("NoName"));

  // A name without an extension gets ".wav".
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    dialog->setDirectory(InDir(dir));
    dialog->selectFile(QStringLiteral("音"));
    static_cast<QDialog*>(dialog)->accept();  // what the accept button does
  });
  ui::SaveDialogResult chosen = files.AskSave(kWaveOptions);
  EXPECT_TRUE(chosen.confirmed);
  // The dialog's default suffix turns "音" into "音.wav" in the chosen folder.
  EXPECT_EQ(chosen.name, (dir.path() / "音.wav").string());

  // An existing file: the dialog asks, and "No" keeps it open.
  std::ofstream(dir.path() / "old.wav") << "x";
  bool asked = false;
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    dialog->setDirectory(InDir(dir));
    dialog->selectFile(QStringLiteral("old.wav"));
    // Queued before accept, so it catches the overwrite question that accept raises. After No, the
    // next turn of the loop checks that the file dialog is still open, then rejects it.
    WhenModalShows([&, dialog](QWidget* question) {
      auto* box = qobject_cast<QMessageBox*>(question);
      asked = box != nullptr;
      if (box) box->button(QMessageBox::No)->click();
      QTimer::singleShot(0, dialog, [dialog] {
        EXPECT_TRUE(dialog->isVisible()) << "still open after No";
        dialog->reject();
      });
    });
    static_cast<QDialog*>(dialog)->accept();  // what the accept button does
  });
  // Starting on old.wav and ending rejected, the save is not confirmed.
  EXPECT_FALSE(files.AskSave({kWaveOptions.filter, "wav", "old.wav"}).confirmed);
  EXPECT_TRUE(asked);
}

TEST(QtFileDialogService, TheOpenDialogGivesTheChosenPathAndRefusesOneTooLongForTheProgram) {
  ModalWatchdog watchdog;
  TempDir dir;
  desktop::QtFileDialogService files;
  // Only the name matters to the open dialog; the contents are never read here.
  std::ofstream(dir.path() / "loop.wav") << "RIFF";
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->selectFile(InDir(dir, "loop.wav"));
    static_cast<QDialog*>(dialog)->accept();  // what the accept button does
  });
  EXPECT_EQ(files.AskOpen(kWaveOptions), (dir.path() / "loop.wav").string());

  // Two steps: GCC 12 warns falsely (-Warray-bounds) on a string + literal here once the headers
  // are precompiled.
  std::string long_name(150, 'f');
  long_name += ".wav";
  const std::filesystem::path deep = dir.path() / std::string(120, 'd') / long_name;
  std::filesystem::create_directories(deep.parent_path());
  std::ofstream(deep) << "RIFF";
  // The chosen path is at least 260 characters long. The service must warn and give no path.
  ASSERT_GE(deep.string().size(), 260u);
  bool warned = false;
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    dialog->selectFile(QString::fromStdString(deep.string()));
    WhenModalShows([&, dialog](QWidget* warning) {
      auto* box = qobject_cast<QMessageBox*>(warning);
      // Accepts only a warning whose text says the path is too long (長すぎます).
      warned = box != nullptr && box->text().contains(QStringLiteral("長すぎます"));
      if (box) box->accept();
      // The warning leaves the file dialog open, so it is rejected to let AskOpen return nullopt.
      QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    });
    static_cast<QDialog*>(dialog)->accept();  // what the accept button does
  });
  EXPECT_EQ(files.AskOpen(kWaveOptions), std::nullopt);
  EXPECT_TRUE(warned);
}

TEST(QtFileDialogService, BothDialogsStartInTheGivenFolderElseTheWorkingFolder) {
  ModalWatchdog watchdog;
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "last");
  const QString last = InDir(dir, "last");
  desktop::QtFileDialogService files;
  struct Seen {
    QString folder;
    QString name;
  } seen;
  // Records the canonical folder, so links in the temporary path do not break the comparison, and
  // the name field, then rejects.
  const auto look = [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = {QDir(dialog->directory()).canonicalPath(),
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()};
    dialog->reject();
  };
  ui::FileDialogOptions options = kWaveOptions;

  WhenModalShows(look);
  EXPECT_EQ(files.AskOpen(options), std::nullopt);
  // Without initialFolder the dialog opens in the working folder.
  EXPECT_EQ(seen.folder, QDir::current().canonicalPath());

  options.initialFolder = last.toStdString();
  WhenModalShows(look);
  EXPECT_EQ(files.AskOpen(options), std::nullopt);
  EXPECT_EQ(seen.folder, QDir(last).canonicalPath());

  // A name chosen in another folder earlier: the name alone, in the folder given.
  options.initialName = (dir.path() / "old" / "鳥.wav").string();
  WhenModalShows(look);
  EXPECT_FALSE(files.AskSave(options).confirmed);
  EXPECT_EQ(seen.folder, QDir(last).canonicalPath());
  EXPECT_EQ(seen.name, QStringLiteral("鳥.wav"));
}

// Whether every column of the dialog's list of files is as wide as its header and its texts.
bool ColumnsReadWhole(QFileDialog& dialog, std::string& widths) {
  // What the view's texts need is public on the item view, protected on the tree view.
  QAbstractItemView* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  // The listing fills in after the directory is set. Returning false until it has rows lets the
  // caller keep polling.
  if (files == nullptr || files->model()->rowCount(files->rootIndex()) == 0) return false;
  const QHeaderView* header = static_cast<QTreeView*>(files)->header();
  // Fewer than four columns is a failure, since the name, size, type and date must all show.
  bool whole = header->count() >= 4;
  widths.clear();
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    // A column counts as whole when it is as wide as the larger of its widest text and its header.
    const int needed = std::max(files->sizeHintForColumn(column), header->sectionSizeHint(column));
    widths += std::to_string(header->sectionSize(column)) + "/" + std::to_string(needed) + " ";
    whole = whole && header->sectionSize(column) >= needed;
  }
  return whole;
}

TEST(QtFileDialogService, BothDialogsOpenWideEnoughForTheNameSizeTypeAndDateToReadWhole) {
  ModalWatchdog watchdog;
  TempDir dir;
  // A long name with a date, and a six-digit size, to stretch the name and size columns.
  dir.Write("声のサンプル_2026-12-01 ドラムループ.wav", std::vector<std::uint8_t>(264644, 0));
  desktop::QtFileDialogService files;
  const QSize expected =
      QSize(800, 520).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size());
  int checked = 0;
  const auto check = [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), expected);
    dialog->setDirectory(InDir(dir));
    std::string widths;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ColumnsReadWhole(*dialog, widths); }, 5000))
        << "column widths / needed: " << widths;
    ++checked;
    dialog->reject();
  };
  WhenModalShows(check);
  EXPECT_EQ(files.AskOpen(kWaveOptions), std::nullopt);
  WhenModalShows(check);
  EXPECT_FALSE(files.AskSave(kWaveOptions).confirmed);
  EXPECT_EQ(checked, 2);
}

TEST(QtGlyphSource, JapaneseTextIsDrawnIntoPicturesInExactlyTwoColours) {
  // Japanese text selects the Qt glyph source. The last check shows " 0" stays with the built-in
  // font.
  const gdi::GlyphSource& source = gdi::GlyphSourceFor("生成波形");
  ASSERT_NE(dynamic_cast<const desktop::QtGlyphSource*>(&source), nullptr)
      << "the application installs the Qt glyph source";
  const gdi::GlyphMask mask = source.Render("生成波形");
  // Four glyphs more than 32 pixels wide, over 8 each, and at least 12 pixels tall.
  ASSERT_GT(mask.width, 4 * 8);
  ASSERT_GE(mask.height, 12);
  int ink = 0;
  for (std::uint8_t bit : mask.bits) {
    // Every mask entry is 0 or 1, with no grey levels.
    ASSERT_LE(bit, 1);
    ink += bit;
  }
  // Over 40 inked points but under half the mask, so the text is neither missing nor a solid
  // block.
  EXPECT_GT(ink, 40);
  EXPECT_LT(ink, mask.width * mask.height / 2);

  // White picture, red text on a pale background. Every pixel under the mask must be one of those
  // two colours, with no blend between them.
  gdi::Picture picture(80, 20, 0xFFFFFF);
  gdi::Canvas canvas(picture);
  canvas.fontColor = 0xFF0000;
  canvas.brushColor = 0xE1FFFF;
  canvas.TextOut(2, 2, "生成波形");
  // Both loops stop at the picture's 80 × 20 edge even if the mask reaches beyond it.
  for (int y = 2; y < 2 + mask.height && y < 20; ++y) {
    for (int x = 2; x < 2 + mask.width && x < 80; ++x) {
      const gdi::Color c = picture.Pixel(x, y);
      ASSERT_TRUE(c == 0xFF0000 || c == 0xE1FFFF) << x << "," << y << ": " << std::hex << c;
    }
  }
  // Two characters, two built-in cells wide.
  EXPECT_EQ(gdi::GlyphSourceFor(" 0").Render(" 0").width, 2 * gdi::BuiltInFont::kCellWidth)
      << "digits keep the built-in font";
}

}  // namespace
