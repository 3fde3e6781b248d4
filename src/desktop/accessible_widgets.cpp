#include "desktop/accessible_widgets.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <vector>

#include "desktop/form_window.h"
#include "desktop/image_widget.h"
#include "desktop/scroll_box_widget.h"
#include "desktop/status_bar_widget.h"
#include "desktop/title_bar_frame.h"
#include "words/tr.h"

using words::Tr;

namespace desktop {
namespace {

// A part of a widget's drawing that a screen reader sees as an object of its own (a button of
// the title bar, a panel of the status bar): it asks `owner` for its name and place.
class WidgetPart : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  struct Behaviour {
    QAccessible::Role role;
    std::function<QString()> name;
    std::function<QRect()> rect;  // in the owner's coordinates
    std::function<void()> press;  // none: nothing to press
  };
  WidgetPart(QWidget& owner, Behaviour behaviour)
      : owner_(&owner), behaviour_(std::move(behaviour)) {}

  bool isValid() const override { return !owner_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && owner_ ? behaviour_.name() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!owner_) return {};
    const QRect r = behaviour_.rect();
    return QRect(owner_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return behaviour_.role; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = !owner_ || !owner_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && behaviour_.press) {
      return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (owner_ && name == pressAction()) behaviour_.press();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QWidget> owner_;
  Behaviour behaviour_;
};

// A widget whose children, to a screen reader, are parts of its drawing.
class WidgetWithParts : public QAccessibleWidget {
 public:
  WidgetWithParts(QWidget& widget, QAccessible::Role role,
                  const std::vector<WidgetPart::Behaviour>& parts)
      : QAccessibleWidget(&widget, role) {
    for (const WidgetPart::Behaviour& part : parts) {
      parts_.push_back(QAccessible::registerAccessibleInterface(new WidgetPart(widget, part)));
    }
  }
  ~WidgetWithParts() override {
    for (QAccessible::Id id : parts_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return static_cast<int>(parts_.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return QAccessible::accessibleInterface(parts_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (QAccessible::accessibleInterface(parts_[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      QAccessibleInterface* part = QAccessible::accessibleInterface(parts_[i]);
      if (part->rect().contains(x, y)) return part;
    }
    return nullptr;
  }

 private:
  std::vector<QAccessible::Id> parts_;
};

// The names of the title bar's buttons: the words of the system menu's items where it has them.
QString ButtonName(QStyle::SubControl button) {
  switch (button) {
    case QStyle::SC_TitleBarSysMenu:
      return QString::fromUtf8(Tr("システムメニュー"));
    case QStyle::SC_TitleBarMinButton:
      return QString::fromUtf8(Tr("最小化"));
    case QStyle::SC_TitleBarCloseButton:
      return QString::fromUtf8(Tr("閉じる"));
    default:
      return {};
  }
}

// Our title bar: a tool bar named after its window (Qt would give a title bar the role of a text
// to AT-SPI), its buttons pressable.
class TitleBarAccessible : public WidgetWithParts {
 public:
  explicit TitleBarAccessible(TitleBar& bar)
      : WidgetWithParts(bar, QAccessible::ToolBar, Buttons(bar)) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->window()->windowTitle();
    return WidgetWithParts::text(t);
  }

 private:
  static std::vector<WidgetPart::Behaviour> Buttons(TitleBar& bar) {
    std::vector<WidgetPart::Behaviour> buttons;
    for (QStyle::SubControl part : bar.Buttons()) {
      buttons.push_back({QAccessible::Button, [part] { return ButtonName(part); },
                         [&bar, part] { return bar.PartRect(part); },
                         [&bar, part] { bar.Activate(part); }});
    }
    return buttons;
  }
};

// The status bar: its panels are labels whose names are what they say.
class StatusBarAccessible : public WidgetWithParts {
 public:
  explicit StatusBarAccessible(StatusBarWidget& bar)
      : WidgetWithParts(bar, QAccessible::StatusBar, Panels(bar)) {}

 private:
  static std::vector<WidgetPart::Behaviour> Panels(StatusBarWidget& bar) {
    std::vector<WidgetPart::Behaviour> panels;
    for (int i = 0; i < bar.PanelCount(); ++i) {
      panels.push_back({QAccessible::StaticText,
                        [&bar, i] { return bar.PanelText(i); },
                        [&bar, i] { return bar.PanelRect(i); },
                        {}});
    }
    return panels;
  }
};

ScrollBoxWidget* ListOf(const QWidget& item) {
  for (QWidget* w = item.parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* list = qobject_cast<ScrollBoxWidget*>(w)) return list;
  }
  return nullptr;
}

// The thumbnail box: a list of its thumbnails, not a scroll area round a plain widget.
class ThumbnailListAccessible : public QAccessibleWidget {
 public:
  explicit ThumbnailListAccessible(ScrollBoxWidget& box)
      : QAccessibleWidget(&box, QAccessible::List) {}

  int childCount() const override { return static_cast<int>(Items().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<ImageWidget*> items = Items();
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(items[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<ImageWidget*> items = Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (child != nullptr && child->object() == items[i]) return static_cast<int>(i);
    }
    return -1;
  }
  // While the list has the focus, its chosen thumbnail is the one the arrow keys move from.
  QAccessibleInterface* focusChild() const override {
    auto* list = static_cast<ScrollBoxWidget*>(widget());
    if (!list->hasFocus()) return nullptr;
    const ui::ScrollBox& box = list->Model();
    const ui::Image* chosen = box.ChosenChild ? box.ChosenChild() : nullptr;
    for (ImageWidget* item : Items()) {
      if (&item->Model() == chosen) return QAccessible::queryAccessibleInterface(item);
    }
    return nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (ImageWidget* item : Items()) {
      if (item->isVisible() && QRect(item->mapToGlobal(QPoint(0, 0)), item->size()).contains(x, y))
        return QAccessible::queryAccessibleInterface(item);
    }
    return nullptr;
  }

 private:
  std::vector<ImageWidget*> Items() const {
    std::vector<ImageWidget*> items;
    for (const QPointer<ImageWidget>& item :
         static_cast<ScrollBoxWidget*>(widget())->ChildWidgets())
      if (item) items.push_back(item);
    return items;
  }
};

// A thumbnail: an item of the list, selected when it is the chosen one, and focused too while the
// list has the focus; pressing it chooses it, as a click does.
class ThumbnailAccessible : public QAccessibleWidget {
 public:
  explicit ThumbnailAccessible(ImageWidget& item)
      : QAccessibleWidget(&item, QAccessible::ListItem) {}

  QAccessibleInterface* parent() const override {
    if (ScrollBoxWidget* list = ListOf(*widget()))
      return QAccessible::queryAccessibleInterface(list);
    return QAccessibleWidget::parent();
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    ScrollBoxWidget* list = ListOf(*widget());
    const ui::ScrollBox* box = list != nullptr ? &list->Model() : nullptr;
    s.selected = box != nullptr && box->ChosenChild &&
                 box->ChosenChild() == &static_cast<ImageWidget*>(widget())->Model();
    s.focusable = true;
    s.focused = s.selected && list->hasFocus();
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) static_cast<ImageWidget*>(widget())->Model().Click();
  }
};

QAccessible::Role RoleOf(const ui::Control& control) {
  switch (control.Role()) {
    case ui::AccessibleRole::Canvas:
      return QAccessible::Canvas;
    case ui::AccessibleRole::Picture:
      return QAccessible::Graphic;
    case ui::AccessibleRole::Default:
      break;
  }
  return QAccessible::Client;
}

// A window of the program is a window, named by its title; inside our title bar's frame the
// frame is the window, and what it holds is no second one.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget& window)
      : QAccessibleWidget(&window, window.isWindow() ? QAccessible::Window : QAccessible::Client) {}
  QAccessible::Role role() const override {
    return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->isWindow() ? widget()->windowTitle() : QString();
    return QAccessibleWidget::text(t);
  }
};

// The program: its windows and, unlike Qt's own, the popup menus that are open. Qt gives an open
// menu the program as its parent but leaves popups out of the program's children, so a screen
// reader walking the tree from the program never meets the menu or its items.
class ApplicationAccessible : public QAccessibleObject {
 public:
  explicit ApplicationAccessible(QObject* application) : QAccessibleObject(application) {}

  QWindow* window() const override { return nullptr; }
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QObject*> children = Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<QObject*> children = Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (child != nullptr && child->object() == children[i]) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* parent() const override { return nullptr; }
  QAccessibleInterface* focusChild() const override {
    QWindow* focused = QGuiApplication::focusWindow();
    return focused != nullptr ? focused->accessibleRoot() : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QGuiApplication::applicationName();
    if (t == QAccessible::Description) return QGuiApplication::applicationFilePath();
    return {};
  }
  QAccessible::Role role() const override { return QAccessible::Application; }
  QAccessible::State state() const override { return {}; }

 private:
  // The top-level windows in Qt's order, the desktop left out, popups only while they are menus
  // that show.
  static std::vector<QObject*> Children() {
    std::vector<QObject*> children;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->type() == Qt::Desktop) continue;
      QAccessibleInterface* root = window->accessibleRoot();
      if (root == nullptr || root->object() == nullptr) continue;
      if (window->type() == Qt::Popup) {
        auto* menu = qobject_cast<QMenu*>(root->object());
        if (menu == nullptr || !menu->isVisible()) continue;
      }
      children.push_back(root->object());
    }
    return children;
  }
};

QAccessibleInterface* Interface(const QString& className, QObject* object) {
  if (className == QLatin1String("desktop::SonoquillApplication")) {
    return new ApplicationAccessible(object);
  }
  if (className == QLatin1String("desktop::TitleBar")) {
    return new TitleBarAccessible(*static_cast<TitleBar*>(object));
  }
  if (className == QLatin1String("desktop::StatusBarWidget")) {
    return new StatusBarAccessible(*static_cast<StatusBarWidget*>(object));
  }
  if (className == QLatin1String("desktop::ScrollBoxWidget")) {
    return new ThumbnailListAccessible(*static_cast<ScrollBoxWidget*>(object));
  }
  if (className == QLatin1String("desktop::ImageWidget")) {
    auto* image = static_cast<ImageWidget*>(object);
    if (ListOf(*image) != nullptr) return new ThumbnailAccessible(*image);
    return new QAccessibleWidget(image, RoleOf(image->Model()));
  }
  if (className == QLatin1String("desktop::FormWindow") ||
      className == QLatin1String("desktop::TitleBarFrame")) {
    return new WindowAccessible(*static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleWidgets() {
  QAccessible::installFactory(Interface);
}

}  // namespace desktop
