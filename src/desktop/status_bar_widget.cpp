/*
 * Mirrors a ui::StatusBar. Sync copies each panel's text from the control into texts_, places the
 * widget and repaints at once. paintEvent then draws every panel from texts_, in the rectangles
 * PanelRect works out from the control's panel widths. Observe ties the control's change notice to
 * Sync, so texts_ is the only thing the widget keeps between syncs.
 */
#include "desktop/status_bar_widget.h"

#include <qdrawutil.h>

#include <QAccessible>
#include <QPainter>

#include "desktop/widget_binding.h"

namespace desktop {

StatusBarWidget::StatusBarWidget(ui::StatusBar& statusBar, QWidget* parent)
    : QWidget(parent), statusBar_(statusBar) {
  setObjectName(ToQString(statusBar.Name()));
  Observe(statusBar, this);
  Sync();
}

void StatusBarWidget::Sync() {
  // The old texts are kept only to find which panels changed. The moved-from vector is cleared
  // before it is refilled.
  std::vector<QString> before = std::move(texts_);
  texts_.clear();
  for (int i = 0; i < statusBar_.PanelCount(); ++i)
    texts_.push_back(ToQString(statusBar_.PanelText(i)));
  ApplyPlacement(*this, statusBar_);
  // A screen reader hears of a panel whose text changed: the panel's name is its text.
  if (QAccessible::isActive() && before.size() == texts_.size()) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(this);
    for (std::size_t i = 0; bar != nullptr && i < texts_.size(); ++i) {
      if (before[i] == texts_[i]) continue;
      if (QAccessibleInterface* panel = bar->child(static_cast<int>(i))) {
        QAccessibleEvent changed(panel, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
      }
    }
  }
  // repaint, not update: a handler that reports progress does not return to the event loop.
  if (isVisible()) repaint();
}

QRect StatusBarWidget::PanelRect(int i) const {
  int left = 0;
  // Panels sit side by side from the left. With widths 100 and 200, panel 1 starts at 100 and is
  // 198 wide, two pixels short of its width.
  for (int k = 0; k < i; ++k) left += statusBar_.PanelWidth(k);
  return QRect(left, 1, statusBar_.PanelWidth(i) - 2, height() - 1);
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < statusBar_.PanelCount(); ++i) {
    const QRect panel = PanelRect(i);
    qDrawShadePanel(&painter, panel, palette(), true, 1);
    const QRect textArea = panel.adjusted(3, 1, -3, -1);
    // Text too long for its panel ends in an ellipsis instead of running into the next panel.
    const QString text = painter.fontMetrics().elidedText(texts_[static_cast<std::size_t>(i)],
                                                          Qt::ElideRight, textArea.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
}

}  // namespace desktop
