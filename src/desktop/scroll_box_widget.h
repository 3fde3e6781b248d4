// The thumbnail box: a scroll area whose content holds one image widget per child of the box,
// at the child's place. The scroll bar follows the thumb while it is dragged, and the vertical
// position is the box's VertScrollPosition both ways. With the keyboard focus, Up, Down, Home and
// End choose the previous, next, first and last thumbnail as a click on it does, and the box and
// its chosen thumbnail wear a ring.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <vector>

#include "desktop/image_widget.h"
#include "platform/ui/image.h"

namespace desktop {

class ScrollBoxWidget : public QScrollArea {
  Q_OBJECT
 public:
  ScrollBoxWidget(ui::ScrollBox& box, QWidget* parent);
  void Sync();
  // Rebuilds the child widgets from the box's children.
  void SyncChildren();
  const std::vector<QPointer<ImageWidget>>& ChildWidgets() const { return children_; }
  ui::ScrollBox& Model() const { return box_; }
  bool event(QEvent* event) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ui::ScrollBox& box_;
  QWidget* content_;
  // The index of the chosen thumbnail among the box's children, -1 for none.
  int ChosenIndex() const;
  void Choose(int index);
  void AnnounceChosen();

  std::vector<QPointer<ImageWidget>> children_;
  bool syncing_ = false;
};

}  // namespace desktop
