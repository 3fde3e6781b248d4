// The title bar of our own, for Wayland. There a program draws its windows' title bars itself
// unless the compositor offers to (GNOME's and Weston's do not), and the one that Qt 6.4 draws
// (its "bradient" decoration) always has a maximise button, whatever the window's flags and fixed
// size say. A window that must not be maximised is therefore shown there inside a TitleBarFrame:
// a frameless top-level window whose title bar, drawn by the widget style, has exactly the
// buttons that the window's flags ask for (system menu, minimise, close), and which the
// compositor moves on a drag. The frame is used on every Wayland compositor, so that the windows
// look and behave alike on all of them.
#pragma once

#include <QStyle>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QStyleOptionTitleBar;

namespace desktop {

// Whether windows need a title bar of ours: on Wayland, whichever of Qt's Wayland platforms
// ("wayland", "wayland-egl", ...) `platformName` names; by default the running one.
bool NeedsOwnTitleBar(const QString& platformName);
bool NeedsOwnTitleBar();

class TitleBar : public QWidget {
  Q_OBJECT
 public:
  // `buttons`: the window flags whose buttons the bar offers.
  TitleBar(Qt::WindowFlags buttons, QWidget* parent);

  // The part of the bar at `pos`: a button, the caption, or SC_None.
  QStyle::SubControl PartAt(const QPoint& pos) const;
  QRect PartRect(QStyle::SubControl part) const;
  // The buttons the bar offers, from left to right.
  std::vector<QStyle::SubControl> Buttons() const;
  // Does what a click on the button does (the system menu opens, the window minimises or
  // closes); also how a screen reader presses it.
  void Activate(QStyle::SubControl button);

  std::function<void()> OnSystemMenu;
  std::function<void()> OnMinimize;
  std::function<void()> OnClose;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void InitOption(QStyleOptionTitleBar& option) const;

  Qt::WindowFlags buttons_;
  QStyle::SubControl pressed_ = QStyle::SC_None;
};

class TitleBarFrame : public QWidget {
  Q_OBJECT
 public:
  // Takes `client`, a top-level widget of fixed size, as its content under the title bar; the
  // frame's size is fixed to fit. The bar's buttons follow the client's window flags, the title
  // its title, unless `buttons` names them (Qt adds the system menu to any window flags with a
  // close button). `openSystemMenu` opens the client's system menu.
  TitleBarFrame(QWidget& client, std::function<void()> openSystemMenu,
                std::optional<Qt::WindowFlags> buttons = std::nullopt);
  // Gives the client back as a top-level widget of its own.
  void Release();
  // Fits the bar and the frame to the client's size again, after the client changed it.
  void FitClient();

  TitleBar& Bar() const { return *bar_; }
  // Where the client stands in the frame.
  QPoint ClientPos() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* client_;
  Qt::WindowFlags clientFlags_;
  TitleBar* bar_;
};

}  // namespace desktop
