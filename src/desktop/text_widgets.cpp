/*
 * Three thin widgets over controls. Each constructor names the widget after its control, makes
 * Sync the control's change observer and syncs once. Sync copies the caption and placement from
 * the control. User input goes to the control first, through Click or SetChecked, and the check
 * box then reads its state back from the control.
 */
#include "desktop/text_widgets.h"

#include <algorithm>

#include "desktop/widget_binding.h"

namespace desktop {

ButtonWidget::ButtonWidget(ui::Button& button, QWidget* parent)
    : QPushButton(parent), button_(button) {
  setObjectName(ToQString(button.Name()));
  connect(this, &QPushButton::clicked, this, [this] { button_.Click(); });
  Observe(button, this);
  Sync();
}

void ButtonWidget::Sync() {
  setText(ToQString(button_.Caption()));
  setToolTip(ToQString(button_.Hint()));
  ApplyPlacement(*this, button_);
}

LabelWidget::LabelWidget(ui::Label& label, QWidget* parent) : QLabel(parent), label_(label) {
  setObjectName(ToQString(label.Name()));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Observe(label, this);
  Sync();
}

void LabelWidget::Sync() {
  setText(ToQString(label_.Caption()));
  // Only a colour other than the window text colour replaces the palette, so labels in the default
  // colour keep the style's own.
  if (label_.TextColor() != ui::kWindowTextColor) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ToQColor(label_.TextColor()));
    setPalette(colours);
  }
  ApplyPlacement(*this, label_);
  // This runs after ApplyPlacement set the control's size. The label takes the larger of that size
  // and what its caption needs: width 40 with a caption needing 60 gives 60.
  const QSize fit = sizeHint();
  resize(std::max(label_.Width(), fit.width()), std::max(label_.Height(), fit.height()));
}

CheckBoxWidget::CheckBoxWidget(ui::CheckBox& box, QWidget* parent) : QCheckBox(parent), box_(box) {
  setObjectName(ToQString(box.Name()));
  connect(this, &QCheckBox::toggled, this, [this](bool checked) {
    // setChecked inside Sync also emits toggled; the flag keeps that from being written back to
    // the control. After SetChecked, Sync shows whatever state the control kept.
    if (syncing_) return;
    box_.SetChecked(checked);
    Sync();
  });
  Observe(box, this);
  Sync();
}

void CheckBoxWidget::Sync() {
  syncing_ = true;
  setText(ToQString(box_.Caption()));
  setChecked(box_.Checked());
  ApplyPlacement(*this, box_);
  syncing_ = false;
}

}  // namespace desktop
