/*
 * Draws a window's title bar with the widget style and wraps a fixed-size client widget in a
 * frameless top-level frame under it. TitleBar builds a fresh style option for every paint and hit
 * test, so the drawn buttons and the clickable parts always agree. It hands button actions to
 * callbacks that the frame fills in: the system menu, minimise and close. The frame takes the
 * client as its child and sizes itself to it. It catches the client's moves so the frame moves
 * instead, and passes close requests on to the client. Release returns the client to being a
 * window of its own.
 */
#include "desktop/title_bar_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionTitleBar>
#include <QWindow>

namespace desktop {
namespace {

constexpr int kBorder = 1;  // a line round the frame, which the compositor does not draw

// The program's icon (packaging/org.sonoquill.Sonoquill.svg) for the system-menu button, drawn
// here: Qt reads SVG only with a plug-in that the program does not otherwise need.
QIcon ProgramIcon() {
  QIcon icon;
  // Each pass draws the same 64-unit picture scaled to one icon size.
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);  // the drawing's own units
    p.setPen(QPen(QColor(0x00, 0x00, 0xff), 2));
    p.setBrush(QColor(0xff, 0xff, 0xe1));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setPen(QPen(QColor(0x00, 0x00, 0xff), 1.5));
    p.drawLine(QPointF(8, 32), QPointF(56, 32));
    QPainterPath wave(QPointF(8, 32));
    wave.cubicTo(14, 10, 20, 10, 24, 32);
    wave.cubicTo(28, 54, 34, 54, 40, 32);
    wave.cubicTo(46, 10, 50, 16, 56, 32);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    const QColor green(0x00, 0x80, 0x00);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(QPolygonF({QPointF(44, 8), QPointF(58, 4), QPointF(50, 16)}));
    p.setPen(QPen(green, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 12), QPointF(40, 26));
    // The painter is ended before the pixmap is added, so the drawing is complete in it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

bool NeedsOwnTitleBar(const QString& platformName) {
  // A prefix match covers every Wayland platform name, such as "wayland-egl".
  return platformName.startsWith(QLatin1String("wayland"));
}

bool NeedsOwnTitleBar() {
  return NeedsOwnTitleBar(QGuiApplication::platformName());
}

TitleBar::TitleBar(Qt::WindowFlags buttons, QWidget* parent) : QWidget(parent), buttons_(buttons) {
  setObjectName(QStringLiteral("TitleBar"));
  QStyleOptionTitleBar option;
  InitOption(option);
  // The height comes from the style for a title bar with this option, so it matches what
  // paintEvent draws.
  setFixedHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
}

void TitleBar::InitOption(QStyleOptionTitleBar& option) const {
  option.initFrom(this);
  option.rect = rect();
  option.text = window()->windowTitle();
  option.icon = window()->windowIcon();
  option.titleBarFlags = buttons_;
  option.subControls = QStyle::SC_All;
  // The pressed button is drawn sunken while the mouse is held on it.
  option.activeSubControls = pressed_;
  if (pressed_ != QStyle::SC_None) option.state |= QStyle::State_Sunken;
  // The bar follows the activation of the window it sits in, not its own focus.
  if (window()->isActiveWindow()) {
    option.state |= QStyle::State_Active;
    option.titleBarState = Qt::WindowActive | QStyle::State_Active;
    option.palette.setCurrentColorGroup(QPalette::Active);
  } else {
    option.state &= ~QStyle::State_Active;
    option.titleBarState = Qt::WindowNoState;
    option.palette.setCurrentColorGroup(QPalette::Inactive);
  }
}

QStyle::SubControl TitleBar::PartAt(const QPoint& pos) const {
  QStyleOptionTitleBar option;
  InitOption(option);
  // The hit test uses the same option as painting, so a click lands on the part drawn there.
  return style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, pos, this);
}

QRect TitleBar::PartRect(QStyle::SubControl part) const {
  QStyleOptionTitleBar option;
  InitOption(option);
  return style()->subControlRect(QStyle::CC_TitleBar, &option, part, this);
}

std::vector<QStyle::SubControl> TitleBar::Buttons() const {
  std::vector<QStyle::SubControl> buttons;
  // The order matches the order in which the style draws the buttons: system menu, minimise,
  // close.
  if (buttons_ & Qt::WindowSystemMenuHint) buttons.push_back(QStyle::SC_TitleBarSysMenu);
  if (buttons_ & Qt::WindowMinimizeButtonHint) buttons.push_back(QStyle::SC_TitleBarMinButton);
  if (buttons_ & Qt::WindowCloseButtonHint) buttons.push_back(QStyle::SC_TitleBarCloseButton);
  return buttons;
}

void TitleBar::Activate(QStyle::SubControl button) {
  // A callback that is not set makes the button do nothing.
  if (button == QStyle::SC_TitleBarSysMenu && OnSystemMenu) OnSystemMenu();
  if (button == QStyle::SC_TitleBarMinButton && OnMinimize) OnMinimize();
  if (button == QStyle::SC_TitleBarCloseButton && OnClose) OnClose();
}

void TitleBar::changeEvent(QEvent* event) {
  // Activation changes the bar's colours, so it is repainted.
  if (event->type() == QEvent::ActivationChange) update();
  QWidget::changeEvent(event);
}

void TitleBar::paintEvent(QPaintEvent*) {
  QStyleOptionTitleBar option;
  InitOption(option);
  QPainter painter(this);
  style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);
}

// The system menu opens at the press, as a real one does; the other buttons act when released
// over themselves; the caption moves the window.
void TitleBar::mousePressEvent(QMouseEvent* event) {
  // The press is accepted here so it does not reach the frame beneath.
  event->accept();
  if (event->button() == Qt::RightButton) {
    if (OnSystemMenu) OnSystemMenu();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const QStyle::SubControl part = PartAt(event->position().toPoint());
  switch (part) {
    case QStyle::SC_TitleBarSysMenu:
      Activate(part);
      break;
    case QStyle::SC_TitleBarMinButton:
    case QStyle::SC_TitleBarCloseButton:
      pressed_ = part;
      update();
      break;
    default:
      // A press on the caption hands the drag to the window system, which moves the window.
      if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
      break;
  }
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || pressed_ == QStyle::SC_None) return;
  const QStyle::SubControl part = pressed_;
  // The press is cleared and the button redrawn raised before the action runs. The action runs
  // only if the mouse is released over the same button.
  pressed_ = QStyle::SC_None;
  update();
  if (PartAt(event->position().toPoint()) == part) Activate(part);
}

TitleBarFrame::TitleBarFrame(QWidget& client, std::function<void()> openSystemMenu,
                             std::optional<Qt::WindowFlags> buttons)
    // Frameless alone: with the button hints beside it, Qt would drop it again.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      client_(&client),
      clientFlags_(client.windowFlags()) {
  setObjectName(client.objectName() + QStringLiteral("Frame"));
  setWindowTitle(client.windowTitle());
  // Without `buttons`, the client's flags as they were before it was reparented choose the
  // buttons.
  bar_ = new TitleBar(buttons.value_or(clientFlags_), this);
  setWindowIcon(ProgramIcon());
  // Qt::Widget makes the client a plain child, so it stops being a window of its own.
  client.setParent(this, Qt::Widget);
  client.move(ClientPos());
  client.show();  // a reparented widget is hidden; it shows whenever the frame does
  FitClient();
  // The filter catches the client's moves; see eventFilter.
  client.installEventFilter(this);

  connect(&client, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  // The bar draws the frame's title, so it is repainted when the title changes.
  connect(this, &QWidget::windowTitleChanged, bar_, qOverload<>(&QWidget::update));
  bar_->OnSystemMenu = std::move(openSystemMenu);
  bar_->OnMinimize = [this] { showMinimized(); };
  bar_->OnClose = [this] { close(); };
}

void TitleBarFrame::FitClient() {
  bar_->setGeometry(kBorder, kBorder, client_->width(), bar_->height());
  // For a client of 400 by 300 and a bar 22 high, the frame is fixed at 402 by 324.
  setFixedSize(client_->width() + 2 * kBorder, bar_->height() + client_->height() + 2 * kBorder);
}

QPoint TitleBarFrame::ClientPos() const {
  return QPoint(kBorder, kBorder + bar_->height());
}

void TitleBarFrame::Release() {
  if (client_ == nullptr) return;
  client_->removeEventFilter(this);
  // The client gets back the flags it had before the frame took it. With client_ null, later calls
  // to Release and closeEvent do nothing.
  client_->setParent(nullptr, clientFlags_);
  client_ = nullptr;
}

// The client is placed as if it were the window (the main window is centred on the screen that
// way): the frame goes there, and the client stays under the title bar.
bool TitleBarFrame::eventFilter(QObject* watched, QEvent* event) {
  // Example: a client moved to (500, 300) goes back to (1, 1 plus the bar's height), and the frame
  // moves to (500, 300).
  if (watched == client_ && event->type() == QEvent::Move && client_->pos() != ClientPos()) {
    const QPoint wanted = client_->pos();
    client_->move(ClientPos());
    move(wanted);
  }
  return QWidget::eventFilter(watched, event);
}

// Closing the frame (its button, or the compositor) closes the client, which decides.
void TitleBarFrame::closeEvent(QCloseEvent* event) {
  // The frame never closes by itself. It hides only when the client accepted its own close.
  event->ignore();
  if (client_ != nullptr && client_->close()) hide();
}

void TitleBarFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  // The rectangle is shrunk by one so its right and bottom lines fall inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace desktop
