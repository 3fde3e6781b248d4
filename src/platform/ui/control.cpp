/*
 * Implements the control model so that a setter tells the observer only when a value really
 * changes: Assign compares before it writes. A control joins its owner's list when it is made and
 * leaves it when it is destroyed. Setters that stand for a user's action (check box, radio group,
 * track bar) run the action callback after OnChanged. The Click methods first check that the
 * control is enabled and visible.
 */
#include "platform/ui/control.h"

#include <algorithm>

namespace ui {

Control::Control(ControlOwner* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  if (owner_ != nullptr) owner_->Register(*this);
}

Control::~Control() {
  if (owner_ != nullptr) owner_->Unregister(*this);
}

void Control::Changed() {
  if (OnChanged) OnChanged();
}

template <typename T>
static bool Assign(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

void Control::SetLeft(int v) {
  if (Assign(left_, v)) Changed();
}
void Control::SetTop(int v) {
  if (Assign(top_, v)) Changed();
}
void Control::SetWidth(int v) {
  if (Assign(width_, v)) Changed();
}
void Control::SetHeight(int v) {
  if (Assign(height_, v)) Changed();
}
void Control::SetBounds(int left, int top, int width, int height) {
  // Each Assign runs before its ||, so all four fields are written even after an earlier one
  // changed, and Changed fires once; from all zeros, SetBounds(1, 0, 0, 0) changes only left_ and
  // raises one notification.
  bool changed = Assign(left_, left);
  changed = Assign(top_, top) || changed;
  changed = Assign(width_, width) || changed;
  changed = Assign(height_, height) || changed;
  if (changed) Changed();
}
void Control::SetVisible(bool v) {
  if (Assign(visible_, v)) Changed();
}
void Control::SetEnabled(bool v) {
  if (Assign(enabled_, v)) Changed();
}
void Control::SetCaption(const std::string& v) {
  if (Assign(caption_, v)) Changed();
}
void Control::SetHint(const std::string& v) {
  if (Assign(hint_, v)) Changed();
}
void Control::SetAccessibleName(const std::string& v) {
  if (Assign(accessibleName_, v)) Changed();
}

void Button::Click() {
  if (Enabled() && Visible() && OnClick) OnClick();
}

void Label::SetTextColor(unsigned color) {
  if (Assign(textColor_, color)) Changed();
}

void CheckBox::SetChecked(bool checked) {
  if (!Assign(checked_, checked)) return;
  // OnClick runs only on a real change, and only after the observer has been told.
  Changed();
  if (OnClick) OnClick();
}

void CheckBox::Click() {
  if (Enabled() && Visible()) SetChecked(!checked_);
}

RadioGroup::RadioGroup(ControlOwner* owner, std::string name, std::vector<std::string> items,
                       int columns, int itemIndex)
    : Control(owner, std::move(name)),
      items_(std::move(items)),
      columns_(columns),
      itemIndex_(itemIndex) {}

void RadioGroup::SetItemIndex(int index) {
  // With no items, last is -1 and every index becomes -1; with three items, 7 becomes 2 and -5
  // becomes -1.
  const int last = static_cast<int>(items_.size()) - 1;
  index = std::clamp(index, -1, last);
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed();
  if (OnClick) OnClick();
}

void TrackBar::SetMax(int v) {
  // A negative maximum becomes 0, so the clamp in SetPosition always has a range whose low end is
  // not above its high end.
  if (v < 0) v = 0;
  if (Assign(max_, v)) Changed();
  // This runs after max_ is stored, so SetPosition clamps to the new maximum: position 8 with
  // SetMax(5) moves to 5 and runs OnChange.
  if (position_ > max_) SetPosition(max_);
}

void TrackBar::SetFrequency(int v) {
  if (Assign(frequency_, std::max(v, 1))) Changed();
}

void TrackBar::SetPosition(int v) {
  v = std::clamp(v, 0, max_);
  if (!Assign(position_, v)) return;
  Changed();
  if (OnChange) OnChange();
}

StatusBar::StatusBar(ControlOwner* owner, std::string name, std::vector<int> panelWidths)
    : Control(owner, std::move(name)), widths_(std::move(panelWidths)), texts_(widths_.size()) {}

void StatusBar::SetPanelText(int i, const std::string& text) {
  // at throws std::out_of_range for a panel outside the widths given to the constructor.
  if (Assign(texts_.at(static_cast<std::size_t>(i)), text)) Changed();
}

void Memo::Add(const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t brk = text.find("\r\n", start);
    // An empty text adds one empty line, and "\r\n" alone adds two.
    if (brk == std::string::npos) {
      lines_.push_back(text.substr(start));
      break;
    }
    lines_.push_back(text.substr(start, brk - start));
    start = brk + 2;
    if (start == text.size()) {
      lines_.emplace_back();
      break;
    }
  }
  Changed();
}

void Memo::Clear() {
  lines_.clear();
  Changed();
}

MenuItem::MenuItem(std::string name, std::string caption, bool separator)
    : name_(std::move(name)), caption_(std::move(caption)), separator_(separator) {}

void MenuItem::Click() {
  // A separator never runs OnClick, even while it is enabled.
  if (enabled_ && !separator_ && OnClick) OnClick();
}

void PopupMenu::Popup() {
  if (OnPopup) OnPopup();
}

}  // namespace ui
