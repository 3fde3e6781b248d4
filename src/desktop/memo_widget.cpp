/*
 * Binds a read-only memo model to a Qt plain-text editor. The constructor sets the look and
 * palette from the model, observes it and syncs once. Each Sync appends only the lines added since
 * the last one, or rebuilds the whole text when the model holds fewer lines than are shown, and
 * then scrolls to the end. The focus ring is drawn twice, round the frame in event and round the
 * viewport in paintEvent, and focus changes repaint the viewport so that the inner ring appears or
 * goes.
 */
#include "desktop/memo_widget.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include "desktop/widget_binding.h"

namespace desktop {

MemoWidget::MemoWidget(ui::Memo& memo, QWidget* parent) : QPlainTextEdit(parent), memo_(memo) {
  setObjectName(ToQString(memo.Name()));
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, ToQColor(memo.BackgroundColor));
  colours.setColor(QPalette::Text, ToQColor(memo.TextColor));
  setPalette(colours);
  Observe(memo, this);
  Sync();
}

void MemoWidget::Sync() {
  ApplyPlacement(*this, memo_);
  const std::vector<std::string>& lines = memo_.Lines();
  if (lines.size() < shownLines_) shownLines_ = 0;  // cleared since the last look
  if (shownLines_ == 0) {
    QStringList all;
    for (const std::string& line : lines) all << ToQString(line);
    setPlainText(all.join(QChar('\n')));
  } else {
    // Each new line becomes a block of its own after the last; with 3 lines shown and 5 in the
    // model, lines[3] and lines[4] are appended.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    for (std::size_t i = shownLines_; i < lines.size(); ++i) {
      end.insertBlock();
      end.insertText(ToQString(lines[i]));
    }
  }
  shownLines_ = lines.size();
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
  // The scroll bar goes to its maximum so the last line stays in view after the text grows.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  // repaint paints at once instead of waiting for the event loop, so lines added during a long
  // command show.
  if (isVisible()) viewport()->repaint();
}

// The frame is painted here, the text in paintEvent, which paints the viewport: the ring runs
// round both, so that it shows however thin the style's frame is.
bool MemoWidget::event(QEvent* event) {
  const bool handled = QPlainTextEdit::event(event);
  if (event->type() == QEvent::Paint && hasFocus()) DrawFocusRing(*this, rect());
  return handled;
}

void MemoWidget::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  if (hasFocus()) DrawFocusRing(*viewport(), viewport()->rect());
}

void MemoWidget::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  // The viewport is a widget of its own, so it needs its own update to draw or drop the inner
  // ring.
  viewport()->update();
}

void MemoWidget::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  viewport()->update();
}

void MemoWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->ignore();
    return;
  }
  QPlainTextEdit::mouseReleaseEvent(event);
}

}  // namespace desktop
