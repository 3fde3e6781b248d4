// The popup menu without a mouse: Shift+F10 and the menu key open it at the control that has the
// focus, with its first enabled item chosen, and a screen reader meets the open menu and its
// items in the program's tree.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <string>
#include <vector>

#include "desktop_world.h"

namespace {

void Activate(desktop::FormWindow& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

QPoint CentreOf(const QWidget& widget) {
  return widget.mapToGlobal(widget.rect().center());
}

TEST(PopupMenuKeys, ShiftF10AndTheMenuKeyOpenThePopupAtTheFocusedControl) {
  const struct {
    bool main;
    const char* control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {
      {true, "Memo1", Qt::Key_Menu, Qt::NoModifier},
      {true, "Button2", Qt::Key_F10, Qt::ShiftModifier},
      {true, "ScrollBox1", Qt::Key_F10, Qt::ShiftModifier},
      {false, "ScrollBox1", Qt::Key_Menu, Qt::NoModifier},
      {false, "Button1", Qt::Key_F10, Qt::ShiftModifier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.main ? "Form1." : "Form2.") + c.control +
                 (c.key == Qt::Key_Menu ? " menu key" : " Shift+F10"));
    DesktopWorld d;
    d.world.form1.RadioGroup2.SetItemIndex(1);
    desktop::FormWindow& window = c.main ? d.window1 : d.window2;
    Activate(window);
    QWidget* control = DesktopWorld::Find(window, c.control);
    ASSERT_NE(control, nullptr);
    control->setFocus(Qt::TabFocusReason);
    // The pointer rests far from the control: the menu must not open where it is.
    QCursor::setPos(window.mapToGlobal(QPoint(5, 5)));
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    QMenu* menu = window.PopupMenuWidget();
    ASSERT_NE(menu, nullptr) << "no popup menu opened";
    EXPECT_TRUE(menu->isVisible());
    const QPoint at = CentreOf(*control);
    EXPECT_TRUE(menu->geometry().adjusted(-1, -1, 1, 1).contains(at))
        << "the menu stands at " << menu->geometry().x() << "," << menu->geometry().y()
        << ", not at the control's centre " << at.x() << "," << at.y();
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("画像の読み込み...")))
        << texts.join('|').toStdString();
    // Opened from the keyboard, the menu has its first enabled item chosen, so that a screen
    // reader announces it and Return picks it.
    QAction* firstEnabled = nullptr;
    for (QAction* action : menu->actions()) {
      if (firstEnabled == nullptr && !action->isSeparator() && action->isEnabled())
        firstEnabled = action;
    }
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction(), firstEnabled);
    menu->close();
  }
}

// A screen reader walks the tree from the program down: an open menu must be met on the way.
QAccessibleInterface* MenuUnderTheProgram(const QMenu* menu) {
  QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
  for (int i = 0; i < program->childCount(); ++i) {
    QAccessibleInterface* child = program->child(i);
    if (child != nullptr && child->object() == menu) return child;
  }
  return nullptr;
}

TEST(PopupMenuKeys, TheOpenMenuAndItsItemsAreInTheProgramsAccessibleTree) {
  DesktopWorld d;
  Activate(d.window1);
  DesktopWorld::Find(d.window1, "Button1")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
  QMenu* menu = d.window1.PopupMenuWidget();
  ASSERT_NE(menu, nullptr);
  QAccessibleInterface* found = MenuUnderTheProgram(menu);
  ASSERT_NE(found, nullptr) << "the open menu is not among the program's children";
  EXPECT_EQ(found->role(), QAccessible::PopupMenu);
  EXPECT_EQ(found->parent(), QAccessible::queryAccessibleInterface(qApp));
  const QAccessibleInterface* program = found->parent();
  EXPECT_EQ(program->child(program->indexOfChild(found)), found);
  const struct {
    const char* name;
    bool enabled;
  } items[] = {{"画像の読み込み...", true}, {"Rch", true}, {"貼り付け", false}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.name);
    QAccessibleInterface* matched = nullptr;
    for (int i = 0; i < found->childCount(); ++i) {
      // An item's keys follow its words after a tab, as the menu shows them.
      const QString name = found->child(i)->text(QAccessible::Name);
      if (name.section(QChar('\t'), 0, 0) == QString::fromUtf8(item.name))
        matched = found->child(i);
    }
    ASSERT_NE(matched, nullptr);
    EXPECT_EQ(matched->role(), QAccessible::MenuItem);
    EXPECT_EQ(matched->state().disabled, !item.enabled);
  }
  // The windows are still there, in front of the menu.
  QAccessibleInterface* programIface = QAccessible::queryAccessibleInterface(qApp);
  EXPECT_GE(programIface->indexOfChild(QAccessible::queryAccessibleInterface(&d.window1)), 0);
  menu->close();
  EXPECT_EQ(MenuUnderTheProgram(menu), nullptr) << "a closed menu stays in the tree";
}

}  // namespace
