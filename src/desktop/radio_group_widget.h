// A titled group of radio buttons laid out in the group's number of columns. A user's choice
// sets the group's ItemIndex, which runs its click handler when the choice is new. The caption
// sits on the frame's top line and the buttons below it, inside the frame, so that all three fit
// the low groups of the windows' layout without crossing one another.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <vector>

#include "platform/ui/control.h"

namespace desktop {

class RadioGroupWidget : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroupWidget(ui::RadioGroup& group, QWidget* parent);
  void Sync();
  QRadioButton* Item(int i) const { return buttons_.at(static_cast<std::size_t>(i)); }
  int ItemCount() const { return static_cast<int>(buttons_.size()); }
  const ui::RadioGroup& Model() const { return group_; }
  // The frame, its top line through the caption's middle, and the caption with its margins.
  QRect FrameRect() const;
  QRect CaptionRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void LayOutItems();
  ui::RadioGroup& group_;
  QButtonGroup exclusive_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace desktop
