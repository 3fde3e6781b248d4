#include "desktop/accessible_widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "desktop/title_bar_frame.h"

namespace desktop {
namespace {

// The names of the bar's buttons: the words of the system menu's items where it has them.
QString ButtonName(QStyle::SubControl button) {
  switch (button) {
    case QStyle::SC_TitleBarSysMenu:
      return QStringLiteral("システムメニュー");
    case QStyle::SC_TitleBarMinButton:
      return QStringLiteral("最小化");
    case QStyle::SC_TitleBarCloseButton:
      return QStringLiteral("閉じる");
    default:
      return {};
  }
}

// One button of the title bar: a part of the bar's drawing, not a widget of its own.
class TitleBarButton : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TitleBarButton(TitleBar& bar, QStyle::SubControl part) : bar_(&bar), part_(part) {}

  bool isValid() const override { return !bar_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? ButtonName(part_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!bar_) return {};
    const QRect r = bar_->PartRect(part_);
    return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = !bar_ || !bar_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (bar_ && name == pressAction()) bar_->Activate(part_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TitleBar> bar_;
  QStyle::SubControl part_;
};

// The bar: a tool bar named after its window, its buttons as children. (Qt would give a title
// bar the role of a text to AT-SPI.)
class TitleBarAccessible : public QAccessibleWidget {
 public:
  explicit TitleBarAccessible(TitleBar& bar) : QAccessibleWidget(&bar, QAccessible::ToolBar) {
    for (QStyle::SubControl part : bar.Buttons()) {
      buttons_.push_back(QAccessible::registerAccessibleInterface(new TitleBarButton(bar, part)));
    }
  }
  ~TitleBarAccessible() override {
    for (QAccessible::Id id : buttons_) QAccessible::deleteAccessibleInterface(id);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->window()->windowTitle();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return static_cast<int>(buttons_.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return QAccessible::accessibleInterface(buttons_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      if (QAccessible::accessibleInterface(buttons_[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      QAccessibleInterface* button = QAccessible::accessibleInterface(buttons_[i]);
      if (button->rect().contains(x, y)) return button;
    }
    return nullptr;
  }

 private:
  std::vector<QAccessible::Id> buttons_;
};

QAccessibleInterface* Interface(const QString& className, QObject* object) {
  if (className == QLatin1String("desktop::TitleBar")) {
    return new TitleBarAccessible(*static_cast<TitleBar*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleWidgets() {
  QAccessible::installFactory(Interface);
}

}  // namespace desktop
