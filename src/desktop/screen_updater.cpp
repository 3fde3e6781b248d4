/*
 * Repaints mid-command by handling only non-input events while the message pump is held.
 */
#include "desktop/screen_updater.h"

#include <QCoreApplication>

namespace desktop {

bool QtScreenUpdater::updating_ = false;

void QtScreenUpdater::Update() {
  // A call made while events are being handled returns at once, so updates never nest.
  if (updating_) return;
  updating_ = true;
  if (pump_ != nullptr) pump_->Hold();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (pump_ != nullptr) pump_->Release();
  updating_ = false;
}

}  // namespace desktop
