/*
 * Keeps a QSlider and a ui::TrackBar in step. A user's move writes the position to the control.
 * Sync writes the control's range, ticks and position back, with syncing_ keeping those echoes
 * away from the control.
 */
#include "desktop/track_bar_widget.h"

#include "desktop/widget_binding.h"

namespace desktop {

TrackBarWidget::TrackBarWidget(ui::TrackBar& trackBar, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), trackBar_(trackBar) {
  setObjectName(ToQString(trackBar.Name()));
  setTickPosition(QSlider::TicksBelow);
  setSingleStep(1);
  setPageStep(2);
  // Tracking on: the position reaches the control at every step of a drag.
  setTracking(true);
  connect(this, &QSlider::valueChanged, this, [this](int value) {
    if (syncing_) return;
    trackBar_.SetPosition(value);
    Sync();
  });
  Observe(trackBar, this);
  Sync();
}

void TrackBarWidget::Sync() {
  syncing_ = true;
  ApplyPlacement(*this, trackBar_);
  // The range is set before the value. With the maximum going from 10 to 20 and the position at
  // 15, setting the value first would clamp it to 10.
  setRange(0, trackBar_.Max());
  setTickInterval(trackBar_.Frequency());
  setValue(trackBar_.Position());
  syncing_ = false;
}

}  // namespace desktop
