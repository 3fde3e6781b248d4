#include "desktop/qt_frontend.h"

#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "app/main_form.h"
#include "desktop/form_window.h"
#include "desktop/hand_over_receiver.h"
#include "desktop/message_pump.h"
#include "desktop/window_placement.h"
#include "editor/right_form.h"

namespace desktop {

QtFrontend::QtFrontend(SonoquillApplication& application, ui::MessageQueue& queue,
                       os::CrossThreadPoster& mainWindowPoster, QtMessageBoxService& boxes,
                       QtFileDialogService& files, QtScreenUpdater& screen,
                       os::SocketFileHandOver& handOver)
    : application_(application),
      queue_(queue),
      poster_(mainWindowPoster),
      boxes_(boxes),
      files_(files),
      screen_(screen),
      handOver_(handOver) {
  // Without the windows' message pump a box hears the session end itself: a refused second
  // start's box ends at once, as the program would.
  boxes_.CloseOnSessionEnd(poster_.WakeFd());
}

void QtFrontend::Run(TForm1& form1, TForm2& form2, const std::function<void()>& started,
                     const std::function<void(const std::string&)>& handedOver) {
  poster_.SetTarget(&form1);
  boxes_.CloseOnSessionEnd(-1);  // the pump turns a session end into the main window's close
  MessagePump pump(queue_, poster_);
  screen_.SetPump(&pump);
  FormWindow mainWindow(form1, queue_);
  FormWindow rightWindow(form2, queue_);
  FormWindow keyboardWindow(form1.keyboard, queue_);
  boxes_.Parent().SetFallback(&mainWindow);
  files_.Parent().SetFallback(&mainWindow);
  application_.OnException = [this](const std::string& what) { ShowException(what); };

  // The main window stands in the middle of the screen; the right-channel window first shows
  // beside or below it, whole on the screen, wherever the main window has been moved by then.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    mainWindow.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, mainWindow.size(),
                                               screen->availableGeometry()));
  }
  rightWindow.PlaceAtFirstShow([&mainWindow](QWidget& right) {
    const QWidget* main = mainWindow.window();
    const QScreen* screen = main->screen();
    if (screen == nullptr) return;
    const QMargins frame = FrameMargins(main->frameGeometry(), main->geometry());
    const QPoint at = PlaceBeside(main->geometry().marginsAdded(frame), right.size().grownBy(frame),
                                  screen->availableGeometry());
    right.setGeometry(QRect(at + QPoint(frame.left(), frame.top()), right.size()));
  });

  // The desktop's session-end notice becomes the session-end message, as SIGTERM does.
  const QMetaObject::Connection sessionEnd = QObject::connect(
      &application_, &QGuiApplication::commitDataRequest, &mainWindow, [this, &form1] {
        queue_.Post({&form1, ui::WM_QUERYENDSESSION, 0, 0});
      });

  form1.OnClosed = [] { QCoreApplication::exit(0); };
  form1.Show();
  // Keyboard focus from the start, also where no window manager hands it out.
  mainWindow.activateWindow();
  // Inside the loop, once the window shows: what the command line asked for.
  QTimer::singleShot(0, &mainWindow, [&started] { started(); });
  // Files handed over by second starts, from the first moment the loop runs.
  HandOverReceiver receiver(handOver_, handedOver);
  if (!form1.Closed()) application_.exec();

  QObject::disconnect(sessionEnd);
  form1.OnClosed = nullptr;
  application_.OnException = nullptr;
  boxes_.Parent().SetFallback(nullptr);
  files_.Parent().SetFallback(nullptr);
  screen_.SetPump(nullptr);
  boxes_.CloseOnSessionEnd(poster_.WakeFd());
  poster_.SetTarget(nullptr);
}

void QtFrontend::ShowException(const std::string& what) {
  boxes_.Show(what, "Sonoquill", ui::MB_ICONSTOP);
}

}  // namespace desktop
