#include "desktop/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "desktop/image_widget.h"
#include "desktop/memo_widget.h"
#include "desktop/radio_group_widget.h"
#include "desktop/screen_updater.h"
#include "desktop/scroll_box_widget.h"
#include "desktop/shape_widget.h"
#include "desktop/status_bar_widget.h"
#include "desktop/text_widgets.h"
#include "desktop/track_bar_widget.h"
#include "desktop/widget_binding.h"
#include "platform/ui/image.h"
#include "words/tr.h"

using words::Tr;

namespace desktop {
namespace {

QWidget* MakeWidget(ui::Control& control, QWidget* parent) {
  if (auto* c = dynamic_cast<ui::Button*>(&control)) return new ButtonWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::Label*>(&control)) return new LabelWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::CheckBox*>(&control)) return new CheckBoxWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::RadioGroup*>(&control)) return new RadioGroupWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::TrackBar*>(&control)) return new TrackBarWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::StatusBar*>(&control)) return new StatusBarWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::Memo*>(&control)) return new MemoWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::ScrollBox*>(&control)) return new ScrollBoxWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::Image*>(&control)) return new ImageWidget(*c, parent);
  if (auto* c = dynamic_cast<ui::Shape*>(&control)) return new ShapeWidget(*c, parent);
  return nullptr;
}

}  // namespace

FormWindow::FormWindow(ui::Form& form, ui::MessageQueue& queue)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      form_(form),
      queue_(queue) {
  setObjectName(ToQString(form.Name()));
  setWindowTitle(ToQString(form.Caption()));
  setFixedSize(form.ClientWidth(), form.ClientHeight());
  setMouseTracking(true);  // the background reports the pointer without a button held
  BuildControls();
  BuildTimers();

  // Alt+Space opens the system menu; F1 too, as some desktops keep Alt+Space for themselves.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::Key_F1)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &FormWindow::OpenSystemMenu);
  }
  // Shift+F10 and the menu key open the popup menu, as in other desktop programs. The menu key
  // comes as a key on every platform, and on X11 also as a context-menu event (see
  // contextMenuEvent); a window without a popup menu leaves both keys to its controls.
  if (form.ContextMenu != nullptr) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
      auto* shortcut = new QShortcut(keys, this);
      shortcut->setContext(Qt::WindowShortcut);
      connect(shortcut, &QShortcut::activated, this, [this] {
        if (!QtScreenUpdater::Updating()) OpenPopupMenuAtFocus();
      });
    }
  }
  // The window's own keyboard commands; none runs in the middle of a long command.
  for (const ui::KeyCommand& command : form.KeyCommands) {
    auto* shortcut = new QShortcut(QKeySequence(ToQString(command.keys)), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, keys = command.keys] {
      if (!QtScreenUpdater::Updating()) form_.PressKeys(keys);
    });
  }
  setAcceptDrops(true);

  // Qt's own title bar on Wayland would offer a maximise button.
  if (NeedsOwnTitleBar()) UseOwnTitleBar();

  form.OnVisibilityChanged = [guard = QPointer<FormWindow>(this)] {
    if (guard) guard->SyncVisibility();
  };
  form.OnBroughtToFront = [guard = QPointer<FormWindow>(this)] {
    if (!guard) return;
    QWidget* top = guard->window();
    if (top->isMinimized()) top->showNormal();
    top->raise();
    top->activateWindow();
  };
  SyncVisibility();
}

FormWindow::~FormWindow() {
  for (ui::Timer* timer : form_.Timers) timer->OnChanged = nullptr;
  form_.OnVisibilityChanged = nullptr;
  form_.OnBroughtToFront = nullptr;
  if (frame_) {
    frame_->Release();
    delete frame_;
  }
}

void FormWindow::UseOwnTitleBar() {
  if (frame_) return;
  frame_ = new TitleBarFrame(*this, [this] { OpenSystemMenu(); });
  SyncVisibility();
}

void FormWindow::BuildControls() {
  // Thumbnails belong to their scroll box, which makes their widgets itself.
  std::set<const ui::Control*> boxed;
  for (ui::Control* control : form_.Controls()) {
    if (auto* box = dynamic_cast<ui::ScrollBox*>(control)) {
      for (ui::Image* child : box->Children()) boxed.insert(child);
    }
  }
  // Creation order is stacking order: the frame lies over the canvas, the floating image over
  // the frame.
  for (ui::Control* control : form_.Controls()) {
    if (boxed.count(control) == 0) MakeWidget(*control, this);
  }
}

// A real timer for each of the form's; a tick that falls in the middle of a long command waits
// for the next.
void FormWindow::BuildTimers() {
  for (ui::Timer* model : form_.Timers) {
    auto* timer = new QTimer(this);
    timer->setInterval(model->Interval());
    connect(timer, &QTimer::timeout, this, [model] {
      if (!QtScreenUpdater::Updating()) model->Tick();
    });
    const auto sync = [model, guard = QPointer<QTimer>(timer)] {
      if (!guard) return;
      if (guard->interval() != model->Interval()) guard->setInterval(model->Interval());
      if (model->Enabled()) {
        if (!guard->isActive()) guard->start();
      } else {
        guard->stop();
      }
    };
    model->OnChanged = sync;
    sync();
  }
}

// Tab and Shift+Tab go through the controls in the window's own order, whatever order Qt made
// their widgets' focus chain in. A radio group is one stop, at its chosen button.
bool FormWindow::focusNextPrevChild(bool next) {
  struct Stop {
    QWidget* control;
    QWidget* focus;
  };
  std::vector<Stop> stops;
  for (const ui::Control* control : form_.TabOrder) {
    auto* widget = findChild<QWidget*>(ToQString(control->Name()), Qt::FindDirectChildrenOnly);
    if (widget == nullptr || !widget->isVisibleTo(this) || !widget->isEnabled()) continue;
    QWidget* focus = widget;
    if (auto* group = qobject_cast<RadioGroupWidget*>(widget)) {
      if (group->ItemCount() == 0) continue;
      focus = group->Item(std::max(group->Model().ItemIndex(), 0));
    }
    stops.push_back({widget, focus});
  }
  if (stops.empty()) return QWidget::focusNextPrevChild(next);
  const auto count = static_cast<int>(stops.size());
  QWidget* focused = QApplication::focusWidget();
  int at = -1;
  for (int i = 0; i < count; ++i) {
    const QWidget* control = stops[static_cast<std::size_t>(i)].control;
    if (focused == control || control->isAncestorOf(focused)) at = i;
  }
  const int target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
  stops[static_cast<std::size_t>(target)].focus->setFocus(next ? Qt::TabFocusReason
                                                               : Qt::BacktabFocusReason);
  return true;
}

// Acts on the top-level window: this one, or the frame it stands in.
void FormWindow::SyncVisibility() {
  QWidget* top = window();
  if (!form_.Visible()) {
    top->hide();
  } else if (form_.Minimized()) {
    top->showMinimized();
  } else if (top->isMinimized()) {
    top->showNormal();
  } else {
    if (placeAtFirstShow_) std::exchange(placeAtFirstShow_, nullptr)(*top);
    top->show();
  }
}

void FormWindow::OpenPopupMenu(const QPoint& globalPos) {
  ui::PopupMenu* menu = form_.ContextMenu;
  if (menu == nullptr) return;
  menu->Popup();
  if (popupMenu_) popupMenu_->deleteLater();
  popupMenu_ = new QMenu(this);
  popupMenu_->setAttribute(Qt::WA_DeleteOnClose, false);
  for (ui::MenuItem* item : menu->Items()) {
    if (item->IsSeparator()) {
      popupMenu_->addSeparator();
      continue;
    }
    // A tab puts the keys at the menu's right edge, where menus show shortcuts.
    QString text = ToQString(item->Caption());
    if (!item->ShortcutText().empty()) text += QChar('\t') + ToQString(item->ShortcutText());
    QAction* action = popupMenu_->addAction(text);
    action->setObjectName(ToQString(item->Name()));
    action->setEnabled(item->Enabled());
    connect(action, &QAction::triggered, this, [item] { item->Click(); });
  }
  popupMenu_->popup(globalPos);
}

void FormWindow::OpenPopupMenuAtFocus() {
  // One key press may arrive both as a key and as a context-menu event: the menu opens once.
  if (popupMenu_ && popupMenu_->isVisible()) return;
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || (focused != this && !isAncestorOf(focused))) focused = this;
  OpenPopupMenu(focused->mapToGlobal(focused->rect().center()));
  if (!popupMenu_) return;
  for (QAction* action : popupMenu_->actions()) {
    if (!action->isSeparator() && action->isEnabled()) {
      popupMenu_->setActiveAction(action);
      break;
    }
  }
}

void FormWindow::OpenSystemMenu() {
  if (systemMenu_) systemMenu_->deleteLater();
  systemMenu_ = new QMenu(this);
  auto add = [this](const QString& text, unsigned id) {
    QAction* action = systemMenu_->addAction(text);
    connect(action, &QAction::triggered, this, [this, id] { PostSystemCommand(id); });
  };
  add(QString::fromUtf8(Tr("最小化(&N)")), ui::SC_MINIMIZE);
  systemMenu_->addSeparator();
  add(QString::fromUtf8(Tr("閉じる(&C)")), ui::SC_CLOSE);
  if (!form_.SystemMenu.empty()) systemMenu_->addSeparator();
  for (const ui::SystemMenuItem& item : form_.SystemMenu) add(ToQString(item.caption), item.id);
  systemMenu_->popup(mapToGlobal(QPoint(0, 0)));
}

void FormWindow::PostSystemCommand(unsigned id) {
  queue_.Post({&form_, ui::WM_SYSCOMMAND, id, 0});
}

namespace {

// The file a drag brings when it is one a window takes: exactly one local file whose name ends
// in ".wav" in any case. Text, remote addresses, other files and several files at once bring
// nothing.
std::optional<std::string> DraggedWaveFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (!path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) return std::nullopt;
  return QFile::encodeName(path).toStdString();
}

}  // namespace

// The pointer shows while dragging whether the drop will be taken.
void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (DraggedWaveFile(event->mimeData()) && form_.OnFileDropped) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FormWindow::dropEvent(QDropEvent* event) {
  const std::optional<std::string> file = DraggedWaveFile(event->mimeData());
  if (!file || !form_.OnFileDropped || QtScreenUpdater::Updating()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  form_.OnFileDropped(*file);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The form decides: the main window's close handler runs and the program ends; the
  // right-channel window only hides. In the middle of a long command the close waits for it.
  event->ignore();
  if (QtScreenUpdater::Updating()) {
    queue_.Post({&form_, ui::WM_CLOSE, 0, 0});
    return;
  }
  form_.Close();
}

// The popup opens when the right button is released (see mouseReleaseEvent), after the control
// under the pointer has had its press and release; only the keyboard's menu key opens it here,
// at the focused control: the event's own place is where the pointer happens to be.
void FormWindow::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() == QContextMenuEvent::Keyboard && !QtScreenUpdater::Updating()) {
    OpenPopupMenuAtFocus();
  }
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  backgroundPressed_ = childAt(event->position().toPoint()) == nullptr;
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const QPoint p(static_cast<int>(std::floor(event->position().x())),
                 static_cast<int>(std::floor(event->position().y())));
  // Moves over a control that does not want them come up here too: only the background's count.
  const bool overBackground = childAt(p) == nullptr;
  const bool dragFromBackground = event->buttons() != Qt::NoButton && backgroundPressed_;
  if ((overBackground || dragFromBackground) && form_.OnMouseMove) form_.OnMouseMove(p.x(), p.y());
}

// Right releases that no control keeps (anywhere in the window) open the popup menu.
void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->buttons() == Qt::NoButton) backgroundPressed_ = false;
  if (event->button() == Qt::RightButton) OpenPopupMenu(event->globalPosition().toPoint());
}

namespace {

// A key without Ctrl, Alt or Meta, named as key combinations name it ("Z", "2", "PgUp"); empty
// for one that makes a command or has no name.
std::string PlainKeyName(const QKeyEvent& event) {
  if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
    return {};
  }
  const int key = event.key();
  if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Shift) return {};
  return QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

}  // namespace

// Single keys go to a window that takes them; Tab, the menu key and the rest go on as before.
void FormWindow::keyPressEvent(QKeyEvent* event) {
  const std::string key = PlainKeyName(*event);
  if (!form_.TakesKeys() || key.empty() || QtScreenUpdater::Updating()) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  form_.KeyDown(key, event->isAutoRepeat());
}

void FormWindow::keyReleaseEvent(QKeyEvent* event) {
  const std::string key = PlainKeyName(*event);
  // The system repeats a held key as release and press pairs: only the last release counts.
  if (!form_.TakesKeys() || key.empty() || event->isAutoRepeat()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  event->accept();
  form_.KeyUp(key);
}

// The window no longer has the keyboard: its release of a held key would never come.
void FormWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) form_.LoseFocus();
}

}  // namespace desktop
