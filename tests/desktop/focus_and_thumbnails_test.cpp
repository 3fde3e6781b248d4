// The windows without a mouse: the thumbnails chosen with the arrow keys as a click chooses them,
// a visible mark on every control that has the focus, and the focus of a radio group on its
// checked button, where a screen reader announces it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <string>
#include <vector>

#include "desktop/radio_group_widget.h"
#include "desktop/scroll_box_widget.h"
#include "desktop_world.h"

namespace {

void Activate(desktop::FormWindow& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(ThumbnailKeys, UpDownHomeAndEndChooseAThumbnailAsAClickDoes) {
  DesktopWorld d;
  Activate(d.window1);
  auto* box = DesktopWorld::Find<desktop::ScrollBoxWidget>(d.window1, "ScrollBox1");
  ASSERT_NE(box, nullptr);
  std::vector<std::string> clicks;
  for (ui::Image* thumb : d.world.form1.ScrollBox1.Children()) {
    auto handler = thumb->OnClick;
    thumb->OnClick = [&clicks, handler](ui::Image& sender) {
      clicks.push_back(sender.Hint());
      handler(sender);
    };
  }
  box->setFocus(Qt::TabFocusReason);
  const struct {
    Qt::Key key;
    int chosen;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},   {Qt::Key_End, 9},
               {Qt::Key_Down, 9}, {Qt::Key_Up, 8},   {Qt::Key_Home, 0}, {Qt::Key_Up, 0}};
  std::vector<std::string> expected;
  int last = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString() + " to " +
                 std::to_string(step.chosen));
    QTest::keyClick(box, step.key);
    const std::string name = "イメージ" + std::to_string(step.chosen + 1);
    if (step.chosen != last) expected.push_back(name);
    last = step.chosen;
    EXPECT_EQ(clicks, expected) << "the thumbnail's own click handler chooses it";
    EXPECT_EQ(d.world.app.SelectedSegment, step.chosen);
    EXPECT_EQ(d.world.form1.StatusBar1.PanelText(0), name);
    // The chosen thumbnail is scrolled into sight.
    QWidget* chosen = box->ChildWidgets()[static_cast<std::size_t>(step.chosen)];
    const QRect shown(chosen->mapTo(box->viewport(), QPoint(0, 0)), chosen->size());
    EXPECT_TRUE(box->viewport()->rect().contains(shown)) << "top " << shown.top();
    EXPECT_TRUE(box->hasFocus());
    // A screen reader finds the focus on the chosen thumbnail inside the list.
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(chosen);
    EXPECT_TRUE(item->state().focused && item->state().selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->focusChild(), item);
  }
}

// What the control shows with the focus differs from what it shows without it.
TEST(FocusRing, EveryControlTabReachesShowsThatItHasTheFocus) {
  DesktopWorld d;
  Activate(d.window1);
  const char* controls[] = {"Button1",     "ScrollBox1",  "Button2",     "Memo1",
                            "RadioGroup1", "Button3",     "Button4",     "RadioGroup2",
                            "TrackBar1",   "RadioGroup3", "RadioGroup4", "Button5"};
  std::vector<QImage> unfocused;
  for (const char* name : controls) {
    unfocused.push_back(DesktopWorld::Find(d.window1, name)->grab().toImage());
  }
  DesktopWorld::Find(d.window1, "Button5")->setFocus(Qt::TabFocusReason);
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    SCOPED_TRACE(controls[i]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* control = DesktopWorld::Find(d.window1, controls[i]);
    ASSERT_TRUE(control == QApplication::focusWidget() ||
                control->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(control->grab().toImage() != unfocused[i]) << "nothing shows the focus";
  }
}

TEST(RadioFocus, TheFocusOfAGroupLandsOnItsCheckedButtonNotOnTheGroup) {
  DesktopWorld d;
  Activate(d.window1);
  d.world.form1.RadioGroup4.SetItemIndex(2);
  // Each group reached by Tab from its neighbour in the tab order, and given the focus itself.
  const struct {
    const char* group;
    int chosen;
    const char* neighbour;
    bool backwards;
  } cases[] = {{"RadioGroup1", 1, "Memo1", false},
               {"RadioGroup3", 0, "TrackBar1", false},
               {"RadioGroup4", 2, "Button5", true}};
  for (const auto& c : cases) {
    auto* group = DesktopWorld::Find<desktop::RadioGroupWidget>(d.window1, c.group);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Model().ItemIndex(), c.chosen);
    for (const bool byTab : {true, false}) {
      SCOPED_TRACE(std::string(c.group) + (byTab ? " by Tab" : " given the focus"));
      DesktopWorld::Find(d.window1, c.neighbour)->setFocus(Qt::TabFocusReason);
      if (byTab) {
        QTest::keyClick(QApplication::focusWidget(), c.backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        c.backwards ? Qt::ShiftModifier : Qt::NoModifier);
      } else {
        group->setFocus(Qt::OtherFocusReason);
      }
      EXPECT_EQ(QApplication::focusWidget(), group->Item(c.chosen));
      QAccessibleInterface* groupIface = QAccessible::queryAccessibleInterface(group);
      QAccessibleInterface* button = QAccessible::queryAccessibleInterface(group->Item(c.chosen));
      EXPECT_FALSE(groupIface->state().focused) << "the group says it has the focus";
      EXPECT_TRUE(button->state().focused);
      EXPECT_TRUE(button->state().checked);
    }
  }
}

}  // namespace
