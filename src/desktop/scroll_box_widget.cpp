#include "desktop/scroll_box_widget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "desktop/widget_binding.h"

namespace desktop {

ScrollBoxWidget::ScrollBoxWidget(ui::ScrollBox& box, QWidget* parent)
    : QScrollArea(parent), box_(box), content_(new QWidget) {
  setObjectName(ToQString(box.Name()));
  setWidgetResizable(false);
  setWidget(content_);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setTracking(true);
  horizontalScrollBar()->setTracking(true);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (!syncing_) box_.SetVertScrollPosition(value);
  });
  Observe(box, this);
  box.OnChildrenChanged = [guard = QPointer<ScrollBoxWidget>(this)] {
    if (guard) guard->SyncChildren();
  };
  SyncChildren();
  Sync();
}

void ScrollBoxWidget::Sync() {
  syncing_ = true;
  ApplyPlacement(*this, box_);
  verticalScrollBar()->setValue(box_.VertScrollPosition());
  syncing_ = false;
}

void ScrollBoxWidget::SyncChildren() {
  // The old children's controls may already be gone: their widgets are hidden at once and
  // deleted later without looking at them again.
  for (const QPointer<ImageWidget>& old : children_) {
    if (old) {
      old->hide();
      old->deleteLater();
    }
  }
  children_.clear();
  int right = 0;
  int bottom = 0;
  for (ui::Image* child : box_.Children()) {
    auto* widget = new ImageWidget(*child, content_);
    widget->ShowsFocusRing = [this](const ui::Image& image) {
      return hasFocus() && box_.ChosenChild && box_.ChosenChild() == &image;
    };
    children_.emplace_back(widget);
    right = std::max(right, child->Left() + child->Width());
    bottom = std::max(bottom, child->Top() + child->Height());
  }
  content_->resize(right, bottom);
  Sync();
}

int ScrollBoxWidget::ChosenIndex() const {
  const ui::Image* chosen = box_.ChosenChild ? box_.ChosenChild() : nullptr;
  const std::vector<ui::Image*>& children = box_.Children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i] == chosen) return static_cast<int>(i);
  }
  return -1;
}

// The thumbnail's own click, so that the keys do exactly what a click does; then it is scrolled
// into sight.
void ScrollBoxWidget::Choose(int index) {
  const auto count = static_cast<int>(box_.Children().size());
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  if (index != ChosenIndex()) box_.Children()[static_cast<std::size_t>(index)]->Click();
  // The click may have rebuilt the thumbnails: their widgets are looked up afresh.
  if (index < static_cast<int>(children_.size())) {
    if (ImageWidget* widget = children_[static_cast<std::size_t>(index)]) {
      ensureWidgetVisible(widget, 0, 0);
      QAccessibleEvent selected(widget, QAccessible::Selection);
      QAccessible::updateAccessibility(&selected);
    }
  }
  AnnounceChosen();
  content_->update();
}

// A screen reader follows the focus: within the list it is on the chosen thumbnail.
void ScrollBoxWidget::AnnounceChosen() {
  const int chosen = ChosenIndex();
  if (!hasFocus() || chosen < 0 || chosen >= static_cast<int>(children_.size())) return;
  if (ImageWidget* widget = children_[static_cast<std::size_t>(chosen)]) {
    QAccessibleEvent focused(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
  }
}

void ScrollBoxWidget::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QScrollArea::keyPressEvent(event);
    return;
  }
  const int chosen = ChosenIndex();
  switch (event->key()) {
    case Qt::Key_Up:
      Choose(chosen < 0 ? 0 : chosen - 1);
      break;
    case Qt::Key_Down:
      Choose(chosen + 1);
      break;
    case Qt::Key_Home:
      Choose(0);
      break;
    case Qt::Key_End:
      Choose(static_cast<int>(box_.Children().size()) - 1);
      break;
    default:
      QScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

// The box's own painting is its frame; the viewport and the scroll bars lie over the rest.
bool ScrollBoxWidget::event(QEvent* event) {
  const bool handled = QScrollArea::event(event);
  if (event->type() == QEvent::Paint && hasFocus()) DrawFocusRing(*this, rect());
  return handled;
}

// The chosen thumbnail's ring comes and goes with the focus (see SyncChildren).
void ScrollBoxWidget::focusInEvent(QFocusEvent* event) {
  QScrollArea::focusInEvent(event);
  AnnounceChosen();
  content_->update();
}

void ScrollBoxWidget::focusOutEvent(QFocusEvent* event) {
  QScrollArea::focusOutEvent(event);
  content_->update();
}

}  // namespace desktop
