#include "desktop/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <iostream>

#include "desktop/title_bar_frame.h"
#include "words/tr.h"

using words::Format;
using words::Tr;

namespace desktop {
namespace {

constexpr std::size_t kNameBufferBytes = 260;  // with its terminating zero
// Wide and tall enough for the name, size, type and date columns and a dozen files to read
// whole. Logical pixels: a screen scaled for high density scales the dialog with it.
constexpr QSize kFileDialogSize(800, 520);

QMessageBox::Icon IconFor(unsigned flags) {
  switch (flags & ui::kIconMask) {
    case ui::MB_ICONSTOP:
      return QMessageBox::Critical;
    case ui::MB_ICONQUESTION:
      return QMessageBox::Question;
    case ui::MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case ui::MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Texts carry "\r\n" line breaks; Qt breaks lines at "\n" alone.
QString BoxText(const std::string& text) {
  return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A box is as narrow as its text, and a title wider than that is cut to "..." in its title bar
// ("MMIO エラー" over "エラーコード: 1"). Title bars centre the title between an icon on one side
// and up to three buttons on the other, so the title needs its own width and twice the buttons'
// room, in a bold font of at least 14 pixels as title bars use. A spacer under the text keeps the
// box that wide. The box lays itself out anew when its icon changes, so this comes last.
void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr || box.windowTitle().isEmpty()) return;
  QFont font = box.font();
  font.setBold(true);
  if (QFontInfo(font).pixelSize() < 14) font.setPixelSize(14);
  const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 2 * 4 * bar;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// Runs the box modally, on Wayland inside a frame of ours with the windows' title bar: Qt's own
// there offers a maximise button on a box of fixed size and draws its title small at any scale.
// The frame is the modal window; its close button closes the box as Escape does.
// Rejects `box` when the session ends while it is open (a write to `wakeFd`); `notifier` must
// live as long as the box.
void RejectOnSessionEnd(QMessageBox& box, int wakeFd, std::optional<QSocketNotifier>& notifier) {
  if (wakeFd < 0) return;
  notifier.emplace(wakeFd, QSocketNotifier::Read);
  QObject::connect(&*notifier, &QSocketNotifier::activated, &box, [&box, &notifier] {
    notifier->setEnabled(false);
    box.reject();
  });
}

void ExecBox(QMessageBox& box, bool ownTitleBar) {
  if (!ownTitleBar) {
    box.exec();
    return;
  }
  // A modal box is not minimised: its bar has the system menu, holding 閉じる alone as the windows
  // name it, and close.
  TitleBarFrame* framePtr = nullptr;
  TitleBarFrame frame(
      box,
      [&framePtr] {
        QMenu menu(framePtr);
        menu.addAction(QString::fromUtf8(Tr("閉じる(&C)")), framePtr, &QWidget::close);
        const TitleBar& bar = framePtr->Bar();
        menu.exec(bar.mapToGlobal(bar.PartRect(QStyle::SC_TitleBarSysMenu).bottomLeft()));
      },
      Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  framePtr = &frame;
  // The box takes its final, fixed size as it shows, and a size of its own inside the frame:
  // the frame is made to fit that size.
  QShowEvent sizing;
  QCoreApplication::sendEvent(&box, &sizing);
  frame.FitClient();
  frame.setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  frame.show();
  loop.exec(QEventLoop::DialogExec);
  frame.hide();
  frame.Release();
}

QString FilterText(const ui::FileFilter& filter) {
  const QString description = QString::fromStdString(filter.description);
  const QString pattern = QString::fromStdString(filter.pattern);
  if (description.contains(QLatin1Char('('))) return description;  // "Wave files (*.wav)"
  return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

void Configure(QFileDialog& dialog, const ui::FileDialogOptions& options) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilter(FilterText(options.filter));
  dialog.setDefaultSuffix(QString::fromStdString(options.defaultExtension));
  // Always a folder of our own: the working folder for the first dialog of a run, and never
  // one that Qt's dialog stored in an earlier run.
  dialog.setDirectory(options.initialFolder.empty()
                          ? QDir::currentPath()
                          : QFile::decodeName(options.initialFolder.c_str()));
  QSize size = kFileDialogSize;
  if (const QScreen* screen = dialog.screen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  dialog.resize(size);
  // In the list of files, the size, type and date columns take what their texts need, in
  // whatever folder the dialog shows, and the name column the rest.
  if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

// Runs the dialog until it is cancelled or gives a path that fits the name buffer.
std::optional<std::string> RunForPath(QFileDialog& dialog) {
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().front();
    std::string path = QFile::encodeName(chosen).toStdString();
    if (path.size() < kNameBufferBytes) return path;
    QMessageBox warning(
        QMessageBox::Warning, dialog.windowTitle(),
        QString::fromStdString(Format(Tr("ファイル名が長すぎます（%d バイトまで）。\n%s"),
                                      static_cast<int>(kNameBufferBytes - 1), path.c_str())),
        QMessageBox::Ok, &dialog);
    ExecBox(warning, NeedsOwnTitleBar());
  }
}

}  // namespace

QWidget* DialogParent::Get() const {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return fallback_.data();
}

QtMessageBoxService::QtMessageBoxService(std::optional<int> autoAnswerAfterMs,
                                         std::optional<bool> ownTitleBar)
    : autoAnswerAfterMs_(autoAnswerAfterMs), ownTitleBar_(ownTitleBar) {}

std::optional<int> QtMessageBoxService::AutoAnswerFromEnvironment() {
  const char* value = std::getenv("SONOQUILL_TEST_AUTOCLOSE_BOXES");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (end == value || ms < 0) return 0;
  return static_cast<int>(std::min(ms, 600000L));
}

int QtMessageBoxService::Show(const std::string& text, const std::string& title, unsigned flags) {
  QMessageBox box(IconFor(flags), QString::fromStdString(title), BoxText(text),
                  QMessageBox::NoButton, parent_.Get());
  box.setTextFormat(Qt::PlainText);
  const bool yesNo = (flags & ui::kButtonMask) == ui::MB_YESNO;
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  QPushButton* ok = nullptr;
  if (yesNo) {
    yes = box.addButton(QMessageBox::Yes);
    no = box.addButton(QMessageBox::No);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
  } else {
    ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  }
  KeepTitleWhole(box);
  // The keyboard answers the box at once, also where no window manager gives it the focus.
  QTimer::singleShot(0, &box, [&box] { box.activateWindow(); });
  if (autoAnswerAfterMs_) {
    QTimer::singleShot(*autoAnswerAfterMs_, &box, [&box] { box.defaultButton()->click(); });
  }
  std::optional<QSocketNotifier> sessionEnd;
  RejectOnSessionEnd(box, sessionEndFd_, sessionEnd);
  ExecBox(box, ownTitleBar_.value_or(NeedsOwnTitleBar()));
  // A box closed any other way (the program ending under it) counts as the cautious answer.
  int answer = ui::IDOK;
  if (yesNo) answer = box.clickedButton() == yes ? ui::IDYES : ui::IDNO;
  if (autoAnswerAfterMs_) {
    std::cerr << "message box [" << title << "] " << text << " -> "
              << (answer == ui::IDYES  ? "Yes"
                  : answer == ui::IDNO ? "No"
                                       : "OK")
              << std::endl;
  }
  return answer;
}

std::optional<int> QtMessageBoxService::Choose(const std::string& text, const std::string& title,
                                               const std::vector<std::string>& choices) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title), BoxText(text),
                  QMessageBox::NoButton, parent_.Get());
  box.setTextFormat(Qt::PlainText);
  std::vector<QPushButton*> buttons;
  for (const std::string& choice : choices) {
    buttons.push_back(box.addButton(QString::fromStdString(choice), QMessageBox::AcceptRole));
  }
  QPushButton* cancel = box.addButton(QString::fromUtf8(Tr("キャンセル")), QMessageBox::RejectRole);
  box.setEscapeButton(cancel);
  box.setDefaultButton(buttons.empty() ? cancel : buttons.front());
  KeepTitleWhole(box);
  QTimer::singleShot(0, &box, [&box] { box.activateWindow(); });
  if (autoAnswerAfterMs_)
    QTimer::singleShot(*autoAnswerAfterMs_, &box, [cancel] { cancel->click(); });
  std::optional<QSocketNotifier> sessionEnd;
  RejectOnSessionEnd(box, sessionEndFd_, sessionEnd);
  box.exec();
  // Closed any other way, the box asked nothing: the cautious answer is to cancel.
  std::optional<int> answer;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) answer = static_cast<int>(i);
  }
  if (autoAnswerAfterMs_) {
    std::cerr << "choice [" << title << "] " << text << " -> "
              << (answer ? choices[static_cast<std::size_t>(*answer)] : Tr("キャンセル"))
              << std::endl;
  }
  return answer;
}

std::optional<std::string> QtFileDialogService::AskOpen(const ui::FileDialogOptions& options) {
  QFileDialog dialog(parent_.Get());
  Configure(dialog, options);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunForPath(dialog);
}

ui::SaveDialogResult QtFileDialogService::AskSave(const ui::FileDialogOptions& options) {
  QFileDialog dialog(parent_.Get());
  Configure(dialog, options);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);  // asks before replacing a file
  // The name field shows the name alone; the folder is the one the dialogs last used, where
  // there is one, else the name's own.
  if (!options.initialName.empty()) {
    const QString name = QFile::decodeName(options.initialName.c_str());
    dialog.selectFile(options.initialFolder.empty() ? name : QFileInfo(name).fileName());
  }
  // A cancelled dialog leaves the name it started with.
  if (auto path = RunForPath(dialog)) return {true, *path};
  return {false, options.initialName};
}

}  // namespace desktop
