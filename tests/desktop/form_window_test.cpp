// The windows on screen follow the control model: every control has its widget at its place,
// the model's changes reach the widgets and the user's input reaches the model.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <algorithm>
#include <set>

#include "desktop/radio_group_widget.h"
#include "desktop/status_bar_widget.h"
#include "desktop_world.h"

namespace {

void ExpectEveryControlAtItsPlace(desktop::FormWindow& window) {
  const ui::Form& form = window.Model();
  // The window's size is compared with the form's client area, not its outer frame: a form with
  // ClientWidth 600 and ClientHeight 480 expects QSize(600, 480).
  EXPECT_EQ(window.size(), QSize(form.ClientWidth(), form.ClientHeight())) << form.Name();
  EXPECT_EQ(window.windowTitle().toStdString(), form.Caption());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint) << form.Name();
  // Thumbnails are collected in a first pass so that the second pass can skip them in whatever
  // order Controls() lists them. Their coordinates are relative to their scroll box, so comparing
  // them with window places would fail.
  std::set<const ui::Control*> thumbnails;  // placed inside their box, not the window
  for (ui::Control* control : form.Controls()) {
    // Only scroll boxes pass the dynamic_cast, and each child of each box goes into the skip set.
    if (auto* box = dynamic_cast<ui::ScrollBox*>(control)) {
      thumbnails.insert(box->Children().begin(), box->Children().end());
    }
  }
  for (ui::Control* control : form.Controls()) {
    if (thumbnails.count(control) != 0) continue;
    // Widgets are found by the model control's name, so every control except the thumbnails needs
    // a widget with that object name.
    QWidget* widget = DesktopWorld::Find(window, control->Name());
    // ASSERT returns only from this helper, so a missing widget stops the check of this window and
    // the test goes on with the caller's next window.
    ASSERT_NE(widget, nullptr) << form.Name() << "." << control->Name();
    // The model gives left, top, width and height in QRect's constructor order. For example,
    // QRect(120, 420, 80, 30) spans x 120 to 199.
    const QRect expected(control->Left(), control->Top(), control->Width(), control->Height());
    // Labels get a looser check: their top-left is exact, and their width must be at least both
    // the model's width and the caption's pixel advance. Their height is not compared.
    if (dynamic_cast<ui::Label*>(control) != nullptr) {
      // Labels grow to their caption from their place.
      EXPECT_EQ(widget->pos(), expected.topLeft()) << control->Name();
      EXPECT_GE(widget->width(), expected.width()) << control->Name();
      EXPECT_GE(widget->width(),
                widget->fontMetrics().horizontalAdvance(QString::fromStdString(control->Caption())))
          << control->Name();
    } else {
      EXPECT_EQ(widget->geometry(), expected) << form.Name() << "." << control->Name();
    }
    // isVisibleTo(&window) compares visibility within the window, so the check still holds while
    // the window itself is hidden, as window2 is until its form is shown.
    EXPECT_EQ(widget->isVisibleTo(&window), control->Visible()) << control->Name();
    EXPECT_EQ(widget->isEnabled(), control->Enabled()) << control->Name();
  }
}

// Only window1 and window2 are checked here; window3 is not.
TEST(FormWindow, EveryControlOfBothWindowsStandsAtItsPlace) {
  DesktopWorld d;
  ExpectEveryControlAtItsPlace(d.window1);
  ExpectEveryControlAtItsPlace(d.window2);
}

TEST(FormWindow, ACaptionOfTheUiFontIsNeverCutInTheRadioGroups) {
  DesktopWorld d;
  for (desktop::FormWindow* window : {&d.window1, &d.window2}) {
    for (auto* group : window->findChildren<desktop::RadioGroupWidget*>()) {
      for (QRadioButton* item : group->findChildren<QRadioButton*>()) {
        // 14 pixels beyond the text are required for the indicator and its gap. A caption 60
        // pixels wide needs a button at least 74 wide.
        EXPECT_GE(item->width(), item->fontMetrics().horizontalAdvance(item->text()) + 14)
            << group->objectName().toStdString() << " " << item->text().toStdString();
        // QRect::right() is x + width - 1, so this compares the button's last column with the
        // group's width.
        EXPECT_LE(item->geometry().right(), group->width()) << item->text().toStdString();
      }
    }
  }
}

// Each group paints its caption on the frame's top line and the frame round the buttons: what
// the group paints itself (without its buttons, on a colour it never uses) reaches into no
// button, the line shows right of the caption, and every button is tall enough for its circle
// and its text.
TEST(FormWindow, ARadioGroupsCaptionSitsOnItsFrameLineAndItsButtonsBelowIt) {
  DesktopWorld d;
  // The image is filled with this colour before rendering, so any pixel that differs from it was
  // painted by the group.
  const QColor untouched(255, 0, 255);
  for (desktop::FormWindow* window : {&d.window1, &d.window2}) {
    for (auto* group : window->findChildren<desktop::RadioGroupWidget*>()) {
      SCOPED_TRACE(window->objectName().toStdString() + "." + group->objectName().toStdString());
      QImage own(group->size(), QImage::Format_RGB32);
      own.fill(untouched);
      // Empty RenderFlags leave out both the window background and the children. Only the group's
      // own painting of frame and caption reaches the image.
      group->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
      const auto painted = [&](int x, int y) { return own.pixelColor(x, y) != untouched; };

      const QRect caption = group->CaptionRect();
      const QRect frame = group->FrameRect();
      // The frame's top line runs through the caption's vertical middle. A caption from y 0 to 14
      // has center().y() == 7, so the frame's top must be 7.
      EXPECT_EQ(frame.top(), caption.center().y());
      EXPECT_GE(caption.top(), 0);
      // bottom() is height - 1, so the frame reaches the group's last row.
      EXPECT_EQ(frame.bottom(), group->height() - 1);
      // The count stops two pixels before the frame's right edge, so the right end of the top line
      // is not checked.
      const int lineRight = frame.right() - 2;
      int line = 0;
      // Each painted pixel adds 1 through the bool-to-int conversion.
      for (int x = caption.right() + 1; x <= lineRight; ++x) line += painted(x, frame.top());
      // Every pixel must be painted. With caption.right() 50 and lineRight 150, x runs from 51 to
      // 150, so 100 pixels are expected.
      EXPECT_EQ(line, lineRight - caption.right()) << "the top line right of the caption";

      for (int i = 0; i < group->ItemCount(); ++i) {
        const QRadioButton* item = group->Item(i);
        const QRect place = item->geometry();
        SCOPED_TRACE(item->text().toStdString());
        // Each button starts strictly below the caption's last row.
        EXPECT_GT(place.top(), caption.bottom());
        // A button must be as tall as the larger of its indicator and one line of its font.
        EXPECT_GE(place.height(), std::max(item->style()->pixelMetric(
                                               QStyle::PM_ExclusiveIndicatorHeight, nullptr, item),
                                           item->fontMetrics().height()));
        // Any pixel the group painted inside a button's rectangle counts here, whether it comes
        // from the frame or the caption.
        int crossing = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
          for (int x = place.left(); x <= place.right(); ++x) crossing += painted(x, y);
        }
        EXPECT_EQ(crossing, 0) << "pixels of the frame or caption inside the button";
      }
    }
  }
}

TEST(FormWindow, AClickOnAButtonRunsItsHandlerOnlyWhileTheButtonIsEnabled) {
  DesktopWorld d;
  int clicks = 0;
  d.world.form1.Button2.OnClick = [&] { ++clicks; };
  auto* generate = DesktopWorld::Find<QPushButton>(d.window1, "Button2");
  ASSERT_NE(generate, nullptr);
  EXPECT_EQ(generate->text(), QStringLiteral("生成"));
  QTest::mouseClick(generate, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // A disabled QPushButton ignores mouse clicks, so the second click leaves the count at 1.
  d.world.form1.Button2.SetEnabled(false);
  QTest::mouseClick(generate, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

// Each model setter reaches its widget at once, with no Dispatch call in between.
TEST(FormWindow, PropertyChangesOfTheModelReachTheWidgets) {
  DesktopWorld d;
  TForm1& f = d.world.form1;
  auto* play = DesktopWorld::Find<QPushButton>(d.window1, "Button3");
  auto* stop = DesktopWorld::Find<QPushButton>(d.window1, "Button4");
  auto* position = DesktopWorld::Find<QLabel>(d.window1, "Label3");
  auto* status = DesktopWorld::Find<desktop::StatusBarWidget>(d.window1, "StatusBar1");
  auto* track = DesktopWorld::Find<QSlider>(d.window1, "TrackBar1");
  ASSERT_TRUE(play && stop && position && status && track);

  f.Button3.SetEnabled(false);
  EXPECT_FALSE(play->isEnabled());
  f.Button4.Hide();
  EXPECT_FALSE(stop->isVisible());
  f.Button4.SetCaption("止める");
  EXPECT_EQ(stop->text(), QStringLiteral("止める"));
  f.Button4.SetBounds(120, 420, 80, 30);
  EXPECT_EQ(stop->geometry(), QRect(120, 420, 80, 30));

  f.Label3.SetCaption("再生位置 1234秒");
  EXPECT_EQ(position->text(), QStringLiteral("再生位置 1234秒"));
  // The label widens to fit its new, longer caption.
  EXPECT_GE(position->width(), position->fontMetrics().horizontalAdvance(position->text()));

  f.StatusBar1.SetPanelText(0, "カーソル位置 : (0,100)");
  f.StatusBar1.SetPanelText(2, "44100Hz 16bit Stereo");
  EXPECT_EQ(status->PanelText(0), QStringLiteral("カーソル位置 : (0,100)"));
  // Panel 1 was never set and reads as an empty QString.
  EXPECT_EQ(status->PanelText(1), QString());
  EXPECT_EQ(status->PanelText(2), QStringLiteral("44100Hz 16bit Stereo"));

  f.TrackBar1.SetMax(7);
  f.TrackBar1.SetPosition(5);
  EXPECT_EQ(track->maximum(), 7);
  EXPECT_EQ(track->value(), 5);
  EXPECT_EQ(track->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(track->tickInterval(), 1);
  // The slider's value ends at the new maximum of 2.
  f.TrackBar1.SetMax(2);  // pulls the position back
  EXPECT_EQ(track->value(), 2);
}

TEST(FormWindow, TheMemoShowsEveryLineInYellowOnSilverAndFollowsTheLast) {
  DesktopWorld d;
  auto* memo = DesktopWorld::Find<QPlainTextEdit>(d.window1, "Memo1");
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->isReadOnly());
  // The memo shows a silver (C0C0C0) base with yellow (FFFF00) text.
  EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0x00));
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  ui::Memo& log = d.world.form1.Memo1;
  log.Clear();
  log.Add("");  // an empty first line stays a line
  for (int i = 0; i < 40; ++i) log.Add("行 " + std::to_string(i));
  // The trailing CRLF ends the caption's line and opens one more empty line. That is why the
  // expected text ends with an empty element and the joined string ends with a newline.
  log.Add("最後\r\n");
  QStringList expected{QString()};
  for (int i = 0; i < 40; ++i) expected << QStringLiteral("行 %1").arg(i);
  expected << QStringLiteral("最後") << QString();
  EXPECT_EQ(memo->toPlainText(), expected.join(QChar('\n')));
  QScrollBar* bar = memo->verticalScrollBar();
  // The 42 lines overflow the memo, so the scroll bar has a range, and its value at the maximum
  // shows the view follows the last line.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  // Clear removes every earlier line, so no leading empty line remains before the new one.
  log.Clear();
  log.Add("新しい行");
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("新しい行"));
}

TEST(FormWindow, AChoiceInARadioGroupSetsItsIndexAndRunsItsHandlerOnlyWhenNew) {
  DesktopWorld d;
  ui::RadioGroup& interval = d.world.form1.RadioGroup1;
  int clicks = 0;
  interval.OnClick = [&] { ++clicks; };
  auto* group = DesktopWorld::Find<desktop::RadioGroupWidget>(d.window1, "RadioGroup1");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), QStringLiteral("間隔"));
  EXPECT_TRUE(group->Item(1)->isChecked());

  QTest::mouseClick(group->Item(0), Qt::LeftButton);
  EXPECT_EQ(interval.ItemIndex(), 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Item(0)->isChecked());
  EXPECT_FALSE(group->Item(1)->isChecked());

  // The button is already checked, so the index does not change and the handler does not run
  // again.
  QTest::mouseClick(group->Item(0), Qt::LeftButton);  // the choice already made
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Item(0)->isChecked());

  interval.SetItemIndex(1);  // from the program
  EXPECT_TRUE(group->Item(1)->isChecked());
  // An index of -1 leaves no button checked.
  interval.SetItemIndex(-1);
  EXPECT_FALSE(group->Item(0)->isChecked());
  EXPECT_FALSE(group->Item(1)->isChecked());

  // Disabling the group disables each of its buttons, so the click changes nothing and the index
  // stays at -1.
  interval.SetEnabled(false);
  EXPECT_FALSE(group->Item(0)->isEnabled());
  QTest::mouseClick(group->Item(0), Qt::LeftButton);
  EXPECT_EQ(interval.ItemIndex(), -1);
}

TEST(FormWindow, MovingTheTrackBarSetsThePositionAtEveryStep) {
  DesktopWorld d;
  ui::TrackBar& seconds = d.world.form1.TrackBar1;
  std::vector<int> seen;
  // The handler reads Position when it runs, so it records the value after each step.
  seconds.OnChange = [&] { seen.push_back(seconds.Position()); };
  seconds.SetMax(4);
  auto* track = DesktopWorld::Find<QSlider>(d.window1, "TrackBar1");
  ASSERT_NE(track, nullptr);
  track->setFocus();
  QTest::keyClick(track, Qt::Key_Right);
  QTest::keyClick(track, Qt::Key_Right);
  QTest::keyClick(track, Qt::Key_End);
  // Starting from 0, each Right moves one step (to 1, then 2), while End jumps straight to the
  // maximum of 4. That is one change, so 3 is never seen.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(seconds.Position(), 4);
}

TEST(FormWindow, ThePopupMenuIsPreparedByItsHandlerThenShowsItsItemsInOrder) {
  DesktopWorld d;
  TForm1& f = d.world.form1;
  std::vector<std::string> events;
  // OnPopup runs before the items are shown, so the item it disables already appears disabled.
  f.PopupMenu1.OnPopup = [&] {
    events.push_back("popup");
    f.K6.SetEnabled(false);
  };
  f.Rch1.OnClick = [&] { events.push_back("Rch1"); };
  d.window1.OpenPopupMenu(d.window1.mapToGlobal(QPoint(600, 470)));
  QMenu* menu = d.window1.PopupMenuWidget();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());

  QStringList shown;
  for (QAction* action : menu->actions()) {
    // Separators are written as "-" so that the positions in the list match the action indices.
    shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  // Each caption as it stands, and after a tab the keys that choose the item, where a menu shows
  // them.
  EXPECT_EQ(shown, (QStringList{"新規作成\tCtrl+N", "開く...\tCtrl+O", "保存...\tCtrl+S", "-",
                                "ボリュームコントロール", "オーディオのプロパティ", "-", "Rch", "-",
                                "コピー\tCtrl+C", "貼り付け\tCtrl+V", "-", "画像の書き出し...",
                                "画像の読み込み...", "ウェーブテーブルの書き出し...",
                                "ウェーブテーブルの読み込み...", "-", "鍵盤で演奏...\tCtrl+K"}));
  // The indices count separators too: 7 is Rch, 9 is copy and 10 is paste.
  const QList<QAction*> actions = menu->actions();
  EXPECT_FALSE(actions[9]->isEnabled()) << "copy, disabled by the popup handler";
  EXPECT_FALSE(actions[10]->isEnabled()) << "paste, disabled at start";
  EXPECT_TRUE(actions[7]->isEnabled());
  actions[7]->trigger();
  // The popup handler ran once before the triggered item's click handler.
  EXPECT_EQ(events, (std::vector<std::string>{"popup", "Rch1"}));
  menu->close();
}

TEST(FormWindow, TheSystemMenuPostsItsCommandsAndTheVersionItemShowsTheVersion) {
  DesktopWorld d;
  d.window1.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window1));
  // Alt+Space opens the window's system menu.
  QTest::keyClick(&d.window1, Qt::Key_Space, Qt::AltModifier);
  QMenu* menu = d.window1.SystemMenuWidget();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  QStringList shown;
  for (QAction* action : menu->actions()) {
    shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  EXPECT_EQ(shown, (QStringList{"最小化(&N)", "-", "閉じる(&C)", "-", "ﾊﾞｰｼﾞｮﾝ情報"}));
  // Triggering the last item posts a message instead of showing a dialog, so exactly one message
  // waits in the queue.
  menu->actions().back()->trigger();
  menu->close();

  ASSERT_EQ(d.world.queue.Size(), 1u);
  // The answer is set before Dispatch so that the box gets IDOK when the queued message shows it.
  d.world.dialogs.AnswerBox(ui::IDOK);
  d.world.Dispatch();
  ASSERT_EQ(d.world.dialogs.shown.size(), 1u);
  // The dialog's text is the version text followed directly by the credit text.
  EXPECT_EQ(d.world.dialogs.shown[0].text, d.world.app.VersionText + d.world.app.CreditText);
  EXPECT_EQ(d.world.dialogs.shown[0].title, "Sonoquill");

  // F1 opens the same menu; its close item closes the window through the message dispatch.
  int closes = 0;
  d.world.form1.OnClosed = [&] { ++closes; };
  QTest::keyClick(&d.window1, Qt::Key_F1);
  menu = d.window1.SystemMenuWidget();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  // Index 2 is the close item; index 1 is the separator.
  menu->actions()[2]->trigger();
  menu->close();
  // The close posted by the item only takes effect when the queue is dispatched.
  d.world.Dispatch();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(d.window1.isVisible());
}

TEST(FormWindow, TheRightChannelWindowFollowsItsFormAndClosingItOnlyHidesIt) {
  DesktopWorld d;
  EXPECT_FALSE(d.window2.isVisible()) << "hidden until the program shows it";
  d.world.form2.Show();
  EXPECT_TRUE(d.window2.isVisible());
  // Closing this window only hides its form: Closed() stays false, and a later Show() brings the
  // window back.
  d.window2.close();
  EXPECT_FALSE(d.world.form2.Visible());
  EXPECT_FALSE(d.window2.isVisible());
  EXPECT_FALSE(d.world.form2.Closed());
  d.world.form2.Show();
  EXPECT_TRUE(d.window2.isVisible());
}

TEST(FormWindow, ClosingTheMainWindowRunsItsCloseHandlerAndEndsTheProgram) {
  DesktopWorld d;
  std::vector<std::string> events;
  d.world.form1.OnClose = [&] { events.push_back("FormClose"); };
  d.world.form1.OnClosed = [&] { events.push_back("ended"); };
  d.window1.close();
  // The close handler runs before the program's end handler, each exactly once.
  EXPECT_EQ(events, (std::vector<std::string>{"FormClose", "ended"}));
  EXPECT_FALSE(d.window1.isVisible());
}

}  // namespace
