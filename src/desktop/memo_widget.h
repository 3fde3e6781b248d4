// The log memo: read-only lines in yellow on silver, with a vertical scroll bar, always showing
// the last line. Lines only ever grow or are cleared, so a change appends what is new. It has no
// text menu of its own: a right click goes on to the window, which opens its popup menu. With
// the keyboard focus it wears a ring round its frame and text.
#pragma once

#include <QPlainTextEdit>

#include "platform/ui/control.h"

namespace desktop {

class MemoWidget : public QPlainTextEdit {
  Q_OBJECT
 public:
  MemoWidget(ui::Memo& memo, QWidget* parent);
  void Sync();
  bool event(QEvent* event) override;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ui::Memo& memo_;
  std::size_t shownLines_ = 0;
};

}  // namespace desktop
