// A window of the control model: caption, client size, the controls in creation order, the
// popup menu, the system menu and the show / hide / close life of a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/message.h"
#include "platform/ui/timer.h"

namespace ui {

struct SystemMenuItem {
  unsigned id;
  std::string caption;
};

// A key combination of the window ("Ctrl+N") and what it does.
struct KeyCommand {
  std::string keys;
  std::function<void()> run;
};

// System-command identifiers that take the default path.
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_CLOSE = 0xF060;

class Form : public ControlOwner, public MessageTarget {
 public:
  Form(std::string name, std::string caption, int clientWidth, int clientHeight);
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

  // Controls register themselves here when constructed and leave when destroyed, so the list
  // never holds a control that is gone.
  void Register(Control& c) override { controls_.push_back(&c); }
  void Unregister(Control& c) override { std::erase(controls_, &c); }
  const std::vector<Control*>& Controls() const { return controls_; }

  bool Visible() const { return visible_; }
  bool Minimized() const { return minimized_; }
  void Show();
  void Hide();
  void Minimize();
  void BringToFront();
  // Closing runs OnClose, then hides the window; a window that ends the program when closed
  // (the main window) reports it through OnClosed.
  void Close();
  bool Closed() const { return closed_; }
  bool EndsProgramWhenClosed = false;

  // The window's own message handling; the default handles WM_CLOSE and the default system
  // commands. Returns the message's answer.
  long WndProc(const Message& m) override;
  long DefaultHandler(const Message& m);

  PopupMenu* ContextMenu = nullptr;
  std::vector<SystemMenuItem> SystemMenu;
  void AppendSystemMenu(unsigned id, const std::string& caption) {
    SystemMenu.push_back({id, caption});
  }

  // The order Tab and Shift+Tab go through the focusable controls; a radio group is one stop.
  std::vector<const Control*> TabOrder;
  // The window's keyboard commands; the front-end binds each to its keys.
  std::vector<KeyCommand> KeyCommands;
  // A user's key combination in this window: runs its command, if it has one.
  void PressKeys(const std::string& keys);
  // The keys choose the popup menu's item as the mouse would: the menu's rules set the items'
  // states first, and a disabled item does nothing. The item shows the keys beside its caption.
  void AddMenuShortcut(MenuItem& item, const std::string& keys);
  // The keys press the button as a click would (nothing while it is disabled); its hint names
  // them.
  void AddButtonShortcut(Button& button, const std::string& keys);

  // The window's timers; the front-end runs one real timer for each.
  std::vector<Timer*> Timers;

  // A key pressed or let go while the window has the keyboard, named as key combinations name
  // keys ("Z", "2", "PgUp"), without Ctrl or Alt (those make commands). `autoRepeat` marks the
  // presses the system repeats while a key is held.
  void KeyDown(const std::string& key, bool autoRepeat = false) {
    if (OnKeyDown) OnKeyDown(key, autoRepeat);
  }
  void KeyUp(const std::string& key) {
    if (OnKeyUp) OnKeyUp(key);
  }
  // The window no longer has the keyboard: a key held now is let go where no window sees it.
  void LoseFocus() {
    if (OnFocusLost) OnFocusLost();
  }
  // Whether the window takes single keys at all; the front-end passes them on only then.
  bool TakesKeys() const { return static_cast<bool>(OnKeyDown); }
  std::function<void(const std::string& key, bool autoRepeat)> OnKeyDown;
  std::function<void(const std::string& key)> OnKeyUp;
  std::function<void()> OnFocusLost;

  // The pointer over the window's background (not over a control).
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void()> OnClose;
  // A file dropped on the window: its local path, UTF-8.
  std::function<void(const std::string& path)> OnFileDropped;
  // Front-end observers.
  std::function<void()> OnVisibilityChanged;
  std::function<void()> OnBroughtToFront;
  std::function<void()> OnClosed;

 private:
  std::string name_;
  std::string caption_;
  int clientWidth_;
  int clientHeight_;
  std::vector<Control*> controls_;
  bool visible_ = false;
  bool minimized_ = false;
  bool closed_ = false;
};

}  // namespace ui
