// The title bar of our own that both windows wear on Wayland: the buttons the windows' flags ask
// for and no maximise button, the window fixed in size round its client, and every button doing
// what the system menu's items do.
#include "desktop/title_bar_frame.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop_world.h"

namespace {

using Part = QStyle::SubControl;

struct FramedWorld : DesktopWorld {
  FramedWorld() {
    window1.UseOwnTitleBar();
    window2.UseOwnTitleBar();
    frame1 = window1.Frame();
    frame2 = window2.Frame();
  }
  desktop::TitleBarFrame* frame1;
  desktop::TitleBarFrame* frame2;
};

// Every part of the bar along its middle line, from left to right, each once.
std::vector<Part> PartsAlongTheBar(const desktop::TitleBar& bar) {
  std::vector<Part> parts;
  for (int x = 0; x < bar.width(); ++x) {
    const Part part = bar.PartAt(QPoint(x, bar.height() / 2));
    if (part != QStyle::SC_None && (parts.empty() || parts.back() != part)) parts.push_back(part);
  }
  return parts;
}

QPoint Centre(const desktop::TitleBar& bar, Part part) {
  return bar.PartRect(part).center();
}

TEST(TitleBarFrame, OnlyQtsWaylandPlatformsNeedTheFrame) {
  const struct {
    const char* platform;
    bool framed;
  } cases[] = {{"wayland", true}, {"wayland-egl", true}, {"wayland-xcomposite-glx", true},
               {"xcb", false},    {"offscreen", false},  {"minimal", false},
               {"eglfs", false},  {"vnc", false},        {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::NeedsOwnTitleBar(QString::fromLatin1(c.platform)), c.framed) << c.platform;
  }
}

// These tests run on X11 or offscreen, where the windows are top-level windows of their own; the
// Wayland end-to-end test sees them framed.
TEST(TitleBarFrame, OnX11AndOffscreenTheWindowsAreTheirOwnTopLevelWindows) {
  const QString platform = QGuiApplication::platformName();
  ASSERT_TRUE(platform == QLatin1String("offscreen") || platform == QLatin1String("xcb"))
      << platform.toStdString();
  DesktopWorld d;
  d.world.form2.Show();
  for (desktop::FormWindow* window : {&d.window1, &d.window2}) {
    EXPECT_EQ(window->Frame(), nullptr) << window->Model().Name();
    EXPECT_TRUE(window->isWindow()) << window->Model().Name();
    EXPECT_EQ(window->window(), window) << window->Model().Name();
  }
}

TEST(TitleBarFrame, TheBarOffersTheSystemMenuMinimiseAndCloseButNeverMaximise) {
  FramedWorld d;
  for (desktop::TitleBarFrame* frame : {d.frame1, d.frame2}) {
    EXPECT_EQ(PartsAlongTheBar(frame->Bar()),
              (std::vector<Part>{QStyle::SC_TitleBarSysMenu, QStyle::SC_TitleBarLabel,
                                 QStyle::SC_TitleBarMinButton, QStyle::SC_TitleBarCloseButton}))
        << frame->windowTitle().toStdString();
    // No title bar from Qt or the compositor's own beside ours, and nothing to resize.
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
  }
  EXPECT_EQ(d.frame1->windowTitle(), QStringLiteral("Sonoquill"));
  EXPECT_EQ(d.frame2->windowTitle(), QStringLiteral("Sonoquill - Rch"));
}

TEST(TitleBarFrame, TheWindowStandsWholeUnderTheBarWhereverTheProgramPlacesIt) {
  FramedWorld d;
  d.world.form2.Show();  // hidden until now, as at the start
  for (desktop::FormWindow* window : {&d.window1, &d.window2}) {
    desktop::TitleBarFrame& frame = *window->Frame();
    EXPECT_TRUE(frame.isVisible()) << window->Model().Name();
    EXPECT_TRUE(window->isVisible()) << window->Model().Name();
    EXPECT_EQ(window->pos(), frame.ClientPos()) << window->Model().Name();
    EXPECT_GE(frame.ClientPos().y(), frame.Bar().geometry().bottom() + 1);
    EXPECT_TRUE(frame.rect().contains(QRect(frame.ClientPos(), window->size())));
  }

  // The front-end centres the main window by placing it: the frame goes there instead.
  d.window1.setGeometry(QRect(QPoint(120, 90), d.window1.size()));
  EXPECT_EQ(d.window1.pos(), d.frame1->ClientPos());
  EXPECT_EQ(d.frame1->pos(), QPoint(120, 90));
}

TEST(TitleBarFrame, TheButtonsActLikeTheSystemMenuItems) {
  FramedWorld d;
  d.world.form2.Show();
  ASSERT_TRUE(d.frame2->isVisible());

  // Minimise: the frame goes down, the program goes on.
  desktop::TitleBar& bar1 = d.frame1->Bar();
  QTest::mouseClick(&bar1, Qt::LeftButton, {}, Centre(bar1, QStyle::SC_TitleBarMinButton));
  QCoreApplication::processEvents();
  EXPECT_TRUE(d.frame1->isMinimized());
  EXPECT_FALSE(d.world.form1.Closed());
  d.world.form1.BringToFront();
  QCoreApplication::processEvents();
  EXPECT_FALSE(d.frame1->isMinimized());

  // A press on a button that is released elsewhere does nothing.
  desktop::TitleBar& bar2 = d.frame2->Bar();
  QTest::mousePress(&bar2, Qt::LeftButton, {}, Centre(bar2, QStyle::SC_TitleBarCloseButton));
  QTest::mouseRelease(&bar2, Qt::LeftButton, {}, Centre(bar2, QStyle::SC_TitleBarLabel));
  EXPECT_TRUE(d.frame2->isVisible());

  // Close on the right-channel window only hides it, as its form says.
  QTest::mouseClick(&bar2, Qt::LeftButton, {}, Centre(bar2, QStyle::SC_TitleBarCloseButton));
  EXPECT_FALSE(d.world.form2.Visible());
  EXPECT_FALSE(d.frame2->isVisible());
  EXPECT_FALSE(d.world.form2.Closed());

  // Close on the main window runs its close handler and ends the program.
  std::vector<std::string> events;
  d.world.form1.OnClose = [&] { events.push_back("FormClose"); };
  d.world.form1.OnClosed = [&] { events.push_back("ended"); };
  QTest::mouseClick(&bar1, Qt::LeftButton, {}, Centre(bar1, QStyle::SC_TitleBarCloseButton));
  EXPECT_EQ(events, (std::vector<std::string>{"FormClose", "ended"}));
  EXPECT_FALSE(d.frame1->isVisible());
}

TEST(TitleBarFrame, TheSystemMenuOpensFromTheBarAndFromTheKeyboardAndMinimisesTheFrame) {
  FramedWorld d;
  desktop::TitleBar& bar = d.frame1->Bar();
  const std::map<std::string, std::function<void()>> openers = {
      {"menu button",
       [&] {
         QTest::mousePress(&bar, Qt::LeftButton, {}, Centre(bar, QStyle::SC_TitleBarSysMenu));
       }},
      {"right button on the caption",
       [&] {
         QTest::mousePress(&bar, Qt::RightButton, {}, Centre(bar, QStyle::SC_TitleBarLabel));
       }},
      {"Alt+Space", [&] { QTest::keyClick(&d.window1, Qt::Key_Space, Qt::AltModifier); }},
  };
  d.frame1->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame1));
  for (const auto& [how, open] : openers) {
    if (QMenu* old = d.window1.SystemMenuWidget()) old->close();
    open();
    QMenu* menu = d.window1.SystemMenuWidget();
    ASSERT_NE(menu, nullptr) << how;
    EXPECT_TRUE(menu->isVisible()) << how;
    menu->close();
  }

  // Its minimise item goes through the message dispatch and minimises the frame.
  QTest::keyClick(&d.window1, Qt::Key_F1);
  QMenu* menu = d.window1.SystemMenuWidget();
  ASSERT_NE(menu, nullptr);
  menu->actions()[0]->trigger();
  menu->close();
  d.world.Dispatch();
  QCoreApplication::processEvents();
  EXPECT_TRUE(d.world.form1.Minimized());
  EXPECT_TRUE(d.frame1->isMinimized());
}

// A screen reader finds the bar as a tool bar named after its window, with the buttons it offers,
// and pressing one does what a click does.
TEST(TitleBarFrame, AScreenReaderFindsTheBarsButtonsAndPressesThem) {
  FramedWorld d;
  d.world.form2.Show();
  for (desktop::TitleBarFrame* frame : {d.frame1, d.frame2}) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&frame->Bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ToolBar);
    EXPECT_EQ(bar->text(QAccessible::Name), frame->windowTitle());
    std::vector<std::string> buttons;
    for (int i = 0; i < bar->childCount(); ++i) {
      QAccessibleInterface* button = bar->child(i);
      EXPECT_EQ(button->role(), QAccessible::Button);
      EXPECT_EQ(button->parent(), bar);
      EXPECT_EQ(bar->indexOfChild(button), i);
      EXPECT_TRUE(
          frame->Bar().rect().contains(frame->Bar().mapFromGlobal(button->rect().center())));
      buttons.push_back(button->text(QAccessible::Name).toStdString());
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"システムメニュー", "最小化", "閉じる"}));
  }

  // 閉じる on the right-channel window hides it; on the main window it ends the program.
  const auto press = [](desktop::TitleBarFrame* frame, int button) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&frame->Bar());
    QAccessibleActionInterface* action = bar->child(button)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
  };
  press(d.frame2, 2);
  EXPECT_FALSE(d.world.form2.Visible());
  EXPECT_FALSE(d.world.form1.Closed());
  bool ended = false;
  d.world.form1.OnClosed = [&] { ended = true; };
  press(d.frame1, 2);
  EXPECT_TRUE(ended);
}

}  // namespace
