/*
 * Tracks whether a window is visible, minimized and closed, and tells front-end observers when
 * these change. Posted messages reach Close and Minimize through WndProc and DefaultHandler.
 * Shortcuts become KeyCommands that PressKeys finds by their keys string.
 */
#include "platform/ui/form.h"

namespace ui {

Form::Form(std::string name, std::string caption, int clientWidth, int clientHeight)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight) {}

void Form::Show() {
  // Showing always clears minimized, but a window that is already visible fires no
  // OnVisibilityChanged.
  minimized_ = false;
  if (visible_) return;
  visible_ = true;
  if (OnVisibilityChanged) OnVisibilityChanged();
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (OnVisibilityChanged) OnVisibilityChanged();
}

void Form::Minimize() {
  minimized_ = true;
  // Fires OnVisibilityChanged on every call, even when already minimized, and leaves visible_ as
  // it is.
  if (OnVisibilityChanged) OnVisibilityChanged();
}

void Form::BringToFront() {
  if (OnBroughtToFront) OnBroughtToFront();
}

void Form::Close() {
  if (closed_) return;
  if (OnClose) OnClose();
  Hide();
  // Only a window that ends the program becomes closed; any other window can be closed again,
  // running OnClose each time.
  if (EndsProgramWhenClosed) {
    closed_ = true;
    if (OnClosed) OnClosed();
  }
}

long Form::WndProc(const Message& m) {
  return DefaultHandler(m);
}

long Form::DefaultHandler(const Message& m) {
  if (m.msg == WM_CLOSE) {
    Close();
  } else if (m.msg == WM_SYSCOMMAND) {
    if (m.wParam == SC_MINIMIZE) Minimize();
    if (m.wParam == SC_CLOSE) Close();
  }
  return 0;
}

void Form::PressKeys(const std::string& keys) {
  for (const KeyCommand& command : KeyCommands) {
    // The first command whose keys match exactly runs; keys with no command do nothing.
    if (command.keys == keys) {
      command.run();
      return;
    }
  }
}

void Form::AddMenuShortcut(MenuItem& item, const std::string& keys) {
  item.SetShortcutText(keys);
  // The lambda captures `this` and a reference to the item, so both must outlive this entry.
  KeyCommands.push_back({keys, [this, &item] {
                           if (ContextMenu != nullptr) ContextMenu->Popup();
                           item.Click();
                         }});
}

void Form::AddButtonShortcut(Button& button, const std::string& keys) {
  button.SetHint(button.Caption() + " (" + keys + ")");
  KeyCommands.push_back({keys, [&button] { button.Click(); }});
}

}  // namespace ui
