// What a screen reader finds in both windows through Qt's accessibility: each window a window
// named by its title, every control with its role and its name in the window's words, the
// thumbnails a list whose chosen one is selected and which a screen reader can choose, and the
// status bar's panels labels that say what they show.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <string>
#include <vector>

#include "desktop_world.h"

namespace {

// Reports a missing control with its name and returns null, so the caller's ASSERT stops that
// case.
QAccessibleInterface* Of(desktop::FormWindow& window, const std::string& control) {
  QWidget* widget = DesktopWorld::Find(window, control);
  EXPECT_NE(widget, nullptr) << control;
  return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

std::string NameOf(QAccessibleInterface* iface) {
  return iface->text(QAccessible::Name).toStdString();
}

TEST(Accessibility, EveryControlHasItsRoleAndANameInTheWindowsWords) {
  DesktopWorld d;
  // DesktopWorld shows only the main window, so form2 is shown here before its controls are looked
  // up.
  d.world.form2.Show();
  // `main` chooses window1 or window2. The second window has fewer controls, and its Image2 name
  // carries " Rch".
  const struct {
    bool main;
    const char* control;
    QAccessible::Role role;
    const char* name;
  } cases[] = {
      {true, "Image1", QAccessible::Canvas, "キャンバス"},
      {true, "Image2", QAccessible::Graphic, "生成波形"},
      {true, "Image3", QAccessible::Graphic, "貼り付け"},
      {true, "ScrollBox1", QAccessible::List, "イメージ一覧"},
      {true, "StatusBar1", QAccessible::StatusBar, "ステータスバー"},
      {true, "Memo1", QAccessible::EditableText, "ログ"},
      {true, "TrackBar1", QAccessible::Slider, "再生位置"},
      {true, "Button1", QAccessible::Button, "消去"},
      {true, "Button2", QAccessible::Button, "生成"},
      {true, "Button3", QAccessible::Button, "再生"},
      {true, "Button4", QAccessible::Button, "停止"},
      {true, "Button5", QAccessible::Button, "決定"},
      {true, "RadioGroup1", QAccessible::Grouping, "間隔"},
      {true, "RadioGroup2", QAccessible::Grouping, "チャンネル"},
      {true, "RadioGroup3", QAccessible::Grouping, "モード"},
      {true, "RadioGroup4", QAccessible::Grouping, "ペンサイズ"},
      {false, "Image1", QAccessible::Canvas, "キャンバス"},
      {false, "Image2", QAccessible::Graphic, "生成波形 Rch"},
      {false, "ScrollBox1", QAccessible::List, "イメージ一覧"},
      {false, "StatusBar1", QAccessible::StatusBar, "ステータスバー"},
      {false, "Button1", QAccessible::Button, "消去"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.main ? "Form1." : "Form2.") + c.control);
    QAccessibleInterface* iface = Of(c.main ? d.window1 : d.window2, c.control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(NameOf(iface), c.name);
  }
  // Each window itself is found as a Window named by its current title.
  for (desktop::FormWindow* window : {&d.window1, &d.window2}) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    EXPECT_EQ(iface->role(), QAccessible::Window);
    EXPECT_EQ(iface->text(QAccessible::Name), window->windowTitle());
  }
}

TEST(Accessibility, TheThumbnailsAreAListWhoseChosenOneIsSelectedAndCanBeChosen) {
  DesktopWorld d;
  QAccessibleInterface* list = Of(d.window1, "ScrollBox1");
  ASSERT_NE(list, nullptr);
  // Collects the names of the selected thumbnails and, on the way, checks that every thumbnail can
  // be selected.
  const auto selected = [&] {
    std::vector<std::string> names;
    for (int i = 0; i < list->childCount(); ++i) {
      QAccessibleInterface* item = list->child(i);
      EXPECT_TRUE(item->state().selectable);
      if (item->state().selected) names.push_back(NameOf(item));
    }
    return names;
  };
  // Ten thumbnails. Each child i is a ListItem named with i + 1, and it maps back to index i
  // through the list.
  ASSERT_EQ(list->childCount(), 10);
  for (int i = 0; i < 10; ++i) {
    QAccessibleInterface* item = list->child(i);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(NameOf(item), "イメージ" + std::to_string(i + 1));
    EXPECT_EQ(item->parent(), list);
    EXPECT_EQ(list->indexOfChild(item), i);
  }
  // At start the first thumbnail is chosen and no other.
  EXPECT_EQ(selected(), std::vector<std::string>{"イメージ1"});

  // A click on a thumbnail chooses it; so does a screen reader's press.
  d.world.form1.editor.SegmentThumbnails[3]->Click();
  EXPECT_EQ(selected(), std::vector<std::string>{"イメージ4"});
  // A press on child 6 must go through the same path as a click: SelectedSegment 6, the child
  // named "イメージ7" selected, and status panel 0 showing that name.
  QAccessibleActionInterface* press = list->child(6)->actionInterface();
  ASSERT_NE(press, nullptr);
  ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(d.world.app.SelectedSegment, 6);
  EXPECT_EQ(selected(), std::vector<std::string>{"イメージ7"});
  EXPECT_EQ(d.world.form1.StatusBar1.PanelText(0), "イメージ7");
}

TEST(Accessibility, TheStatusPanelsAreLabelsThatSayWhatTheyShow) {
  DesktopWorld d;
  QAccessibleInterface* bar = Of(d.window1, "StatusBar1");
  ASSERT_NE(bar, nullptr);
  // Three panels. The middle one is never set here, so its label name is empty.
  ASSERT_EQ(bar->childCount(), 3);
  d.world.form1.StatusBar1.SetPanelText(0, "NGゾーン");
  d.world.form1.StatusBar1.SetPanelText(2, "16bit 44100Hz ステレオ");
  const std::vector<std::string> expected{"NGゾーン", "", "16bit 44100Hz ステレオ"};
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* panel = bar->child(i);
    EXPECT_EQ(panel->role(), QAccessible::StaticText);
    EXPECT_EQ(NameOf(panel), expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(panel->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(panel), i);
    // Each panel's rectangle lies inside the bar's, so a reader's highlight lands on the bar.
    EXPECT_TRUE(bar->rect().contains(panel->rect())) << i;
  }
}

// Inside our title bar's frame (Wayland), the frame is the window and the form's widget is no
// second window.
TEST(Accessibility, InTheFrameTheFrameIsTheWindow) {
  DesktopWorld d;
  // With the program's own title bar, the frame is the top-level window.
  d.window1.UseOwnTitleBar();
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(d.window1.Frame());
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("Sonoquill"));
  QAccessibleInterface* inside = QAccessible::queryAccessibleInterface(&d.window1);
  // The form's widget inside the frame is only its client area and carries no name of its own.
  EXPECT_EQ(inside->role(), QAccessible::Client);
  EXPECT_TRUE(inside->text(QAccessible::Name).isEmpty());
}

}  // namespace
