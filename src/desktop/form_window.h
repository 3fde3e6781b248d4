// A window of the control model on screen: a fixed-size top-level widget of the form's client
// size with one widget per control, the form's popup menu, and a system menu of its own (Linux
// window managers keep the title-bar menu to themselves). Its commands go to the message queue
// as WM_SYSCOMMAND, like those of a real system menu. The form's keyboard commands are bound to
// their keys, and one local WAV file dropped on the window goes to the form. On Wayland the
// window stands in a frame with a title bar of ours, which offers no maximise button (see
// title_bar_frame.h).
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "desktop/title_bar_frame.h"
#include "platform/ui/form.h"
#include "platform/ui/message.h"

namespace desktop {

class FormWindow : public QWidget {
  Q_OBJECT
 public:
  FormWindow(ui::Form& form, ui::MessageQueue& queue);
  ~FormWindow() override;

  ui::Form& Model() const { return form_; }
  // Shows, hides or minimises the window as the form says.
  void SyncVisibility();
  // Runs `place` once, with the top-level window, just before the window first shows.
  void PlaceAtFirstShow(std::function<void(QWidget&)> place) {
    placeAtFirstShow_ = std::move(place);
  }
  // Runs the popup menu's OnPopup (which sets the items' states), then shows its items.
  void OpenPopupMenu(const QPoint& globalPos);
  // Shift+F10 and the menu key: the popup menu at the middle of the control that has the focus,
  // its first item chosen so that a screen reader announces it and Return picks it.
  void OpenPopupMenuAtFocus();
  // Minimise, close and the form's own system-menu items.
  void OpenSystemMenu();
  // Puts the window into a TitleBarFrame, as on Wayland; the frame is then the top-level window.
  void UseOwnTitleBar();
  TitleBarFrame* Frame() const { return frame_; }
  // The last menu opened, for tests; null before the first.
  QMenu* PopupMenuWidget() const { return popupMenu_; }
  QMenu* SystemMenuWidget() const { return systemMenu_; }

 protected:
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void BuildTimers();
  void PostSystemCommand(unsigned id);

  ui::Form& form_;
  ui::MessageQueue& queue_;
  QPointer<QMenu> popupMenu_;
  QPointer<QMenu> systemMenu_;
  QPointer<TitleBarFrame> frame_;
  bool backgroundPressed_ = false;
  std::function<void(QWidget&)> placeAtFirstShow_;
};

}  // namespace desktop
