// The window "鍵盤" on the desktop: its widgets and what a screen reader calls them, Ctrl+K from
// both windows, the computer keyboard's presses, repeats and releases reaching the notes, the
// keyboard lost to another window, and the timer that keeps it current.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <string>
#include <vector>

#include "desktop_world.h"
#include "instrument/note_event.h"

namespace {

using instrument::Engine;

std::vector<std::string> Posted(DesktopWorld& d) {
  std::vector<std::string> events;
  instrument::EventQueue& queue = d.world.form1.instrument.Engine().Queue(Engine::kUserInterface);
  while (const instrument::NoteEvent* e = queue.Peek()) {
    events.push_back((e->status == 0x90 ? "on " : "off ") + std::to_string(e->data1));
    queue.Pop();
  }
  return events;
}

void SendKey(QWidget* to, QEvent::Type type, Qt::Key key, bool autoRepeat,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
  QApplication::sendEvent(to, &event);
}

// The window open and holding the keyboard.
void OpenKeyboard(DesktopWorld& d) {
  d.window1.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window1));
  QTest::keyClick(&d.window1, Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(d.window3.isVisible());
  d.window3.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window3));
}

TEST(KeyboardWindowDesktop, EveryControlHasItsRoleAndANameInTheWindowsWords) {
  DesktopWorld d;
  d.world.form1.KeyboardItem.Click();
  const struct {
    const char* control;
    QAccessible::Role role;
    const char* name;
  } cases[] = {
      {"Image1", QAccessible::Graphic, "鍵盤"},
      {"Button1", QAccessible::Button, "オクターブ下げ"},
      {"Button2", QAccessible::Button, "オクターブ上げ"},
      {"TrackBar1", QAccessible::Slider, "イメージ"},
      {"CheckBox1", QAccessible::CheckBox, "選択中の画像に従う"},
      {"TrackBar2", QAccessible::Slider, "音量"},
      {"Label1", QAccessible::StaticText, "オクターブ: 4"},
      {"Label2", QAccessible::StaticText, "イメージ: 1"},
      {"Label3", QAccessible::StaticText, "音量: 50%"},
      {"Label4", QAccessible::StaticText, "MIDI入力はありません"},
      {"Label5", QAccessible::StaticText, "出力: 既定のサウンドデバイス"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    QWidget* widget = DesktopWorld::Find(d.window3, c.control);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
  }
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&d.window3);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Sonoquill - 鍵盤");
  // The volume's ticks every tenth, where one at each of 101 positions would be a comb.
  EXPECT_EQ(DesktopWorld::Find<QSlider>(d.window3, "TrackBar2")->tickInterval(), 10);
  // The saturation sign waits hidden, in red.
  auto* sign = DesktopWorld::Find<QLabel>(d.window3, "Label6");
  ASSERT_NE(sign, nullptr);
  EXPECT_FALSE(sign->isVisible());
  EXPECT_EQ(sign->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(KeyboardWindowDesktop, CtrlKOpensItFromEitherWindowAndTheOtherShortcutsStillWork) {
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "right-channel window" : "main window");
    DesktopWorld d;
    desktop::FormWindow& from = right ? d.window2 : d.window1;
    if (right) d.world.form2.Show();
    from.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&from));
    QTest::keyClick(&from, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(d.window3.isVisible());
    EXPECT_TRUE(d.world.form3.Visible());
    // Ctrl+G still generates in the main window.
    if (!right) {
      d.window1.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window1));
      QTest::keyClick(&d.window1, Qt::Key_G, Qt::ControlModifier);
      EXPECT_EQ(d.world.form1.StatusBar1.PanelText(1), "OK");
    }
  }
}

TEST(KeyboardWindowDesktop, KeysPlayWithoutRetriggeringOnRepeatAndLetGoWhenTheWindowLosesThem) {
  DesktopWorld d;
  OpenKeyboard(d);
  Posted(d);
  QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                          : static_cast<QWidget*>(&d.window3);
  SendKey(focus, QEvent::KeyPress, Qt::Key_Z, false);
  // The system's repeat: release and press pairs marked as repeats.
  for (int i = 0; i < 3; ++i) {
    SendKey(focus, QEvent::KeyRelease, Qt::Key_Z, true);
    SendKey(focus, QEvent::KeyPress, Qt::Key_Z, true);
  }
  EXPECT_EQ(Posted(d), std::vector<std::string>{"on 60"});
  SendKey(focus, QEvent::KeyRelease, Qt::Key_Z, false);
  EXPECT_EQ(Posted(d), std::vector<std::string>{"off 60"});

  // Ctrl with a note key is no note.
  SendKey(focus, QEvent::KeyPress, Qt::Key_X, false, Qt::ControlModifier);
  SendKey(focus, QEvent::KeyRelease, Qt::Key_X, false, Qt::ControlModifier);
  EXPECT_TRUE(Posted(d).empty());

  // Page Up moves the octave through its shortcut, also where a track bar has the focus that
  // would take it for a step of its own.
  auto* volume = DesktopWorld::Find<QSlider>(d.window3, "TrackBar2");
  volume->setFocus();
  QTest::keyClick(volume, Qt::Key_PageUp);
  EXPECT_EQ(d.world.form3.Label1.Caption(), "オクターブ: 5");
  EXPECT_EQ(volume->value(), 50);
  // The note keys reach the window from the track bar too.
  QTest::keyPress(volume, Qt::Key_Z);
  QTest::keyRelease(volume, Qt::Key_Z);
  EXPECT_EQ(Posted(d), (std::vector<std::string>{"on 72", "off 72"}));

  QTest::keyPress(&d.window3, Qt::Key_2);
  EXPECT_EQ(Posted(d), std::vector<std::string>{"on 85"});
  d.window1.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.window1));
  EXPECT_EQ(Posted(d), std::vector<std::string>{"off 85"});
}

TEST(KeyboardWindowDesktop, ItsTimerRunsWhileItIsOpen) {
  DesktopWorld d;
  d.world.instrumentHost.refusal = "サウンド出力がありません";  // nothing plays on without it
  const auto timers = d.window3.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(timers.size(), 1);
  EXPECT_FALSE(timers[0]->isActive());
  EXPECT_EQ(timers[0]->interval(), 30);
  d.world.form1.KeyboardItem.Click();
  EXPECT_TRUE(timers[0]->isActive());
  // A MIDI port connected meanwhile shows at a later tick.
  d.world.instrumentHost.midi = {true, "Sonoquill", true, {"Keys:0"}};
  QTRY_COMPARE_WITH_TIMEOUT(DesktopWorld::Find<QLabel>(d.window3, "Label4")->text(),
                            QStringLiteral("MIDI入力: Sonoquill ← Keys:0"), 10000);
  d.world.form3.Close();
  EXPECT_FALSE(timers[0]->isActive());
}

TEST(KeyboardWindowDesktop, TheCheckBoxAndTheModelAgree) {
  DesktopWorld d;
  d.world.form1.KeyboardItem.Click();
  auto* box = DesktopWorld::Find<QCheckBox>(d.window3, "CheckBox1");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  auto* slider = DesktopWorld::Find(d.window3, "TrackBar1");
  EXPECT_FALSE(slider->isEnabled());
  box->click();
  EXPECT_FALSE(d.world.form3.CheckBox1.Checked());
  EXPECT_TRUE(slider->isEnabled());
  d.world.form3.CheckBox1.SetChecked(true);
  EXPECT_TRUE(box->isChecked());
}

}  // namespace
