#include "desktop/sonoquill_application.h"

#include <QFontInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <exception>
#include <iostream>

namespace desktop {
namespace {

// The program's icon at the sizes panels and window lists ask for, drawn from its picture.
QIcon ProgramIcon() {
  QSvgRenderer picture(QStringLiteral(":/" SONOQUILL_APP_ID ".svg"));
  QIcon icon;
  if (!picture.isValid()) return icon;
  for (const int side : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    picture.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

SonoquillApplication::SonoquillApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Sonoquill"));
  // Not a display name: Qt would append it to every window title ("Sonoquill - Rch — ...").
  setQuitOnLastWindowClosed(false);  // the main window's close handler ends the program
  // Desktops tie the windows to the launcher and its icon by this name (the Wayland app id).
  setDesktopFileName(QStringLiteral(SONOQUILL_APP_ID));
  setWindowIcon(ProgramIcon());

  QFont::insertSubstitution(QString::fromUtf8(kDesignFontFamily), QString::fromUtf8(kUiFontFamily));
  QFont uiFont(QString::fromUtf8(kDesignFontFamily));
  uiFont.setPixelSize(kUiFontPixelSize);
  setFont(uiFont);
  if (QFontInfo(uiFont).family() != QString::fromUtf8(kUiFontFamily)) {
    std::cerr << "Sonoquill: the font " << kUiFontFamily
              << " is not installed (Debian: fonts-ipafont-gothic); Japanese text will use "
              << QFontInfo(uiFont).family().toStdString() << "\n";
  }

  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  if (qtTranslator_.load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&qtTranslator_);
  } else {
    std::cerr << "Sonoquill: Qt's Japanese texts are not installed (Debian: "
                 "qt6-translations-l10n); dialog buttons stay in English\n";
  }

  glyphs_ = std::make_unique<QtGlyphSource>(uiFont);
  gdi::SetFallbackGlyphSource(glyphs_.get());
}

SonoquillApplication::~SonoquillApplication() {
  gdi::SetFallbackGlyphSource(nullptr);
}

bool SonoquillApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (OnException) OnException(e.what());
  } catch (...) {
    if (OnException) OnException("unknown error");
  }
  return false;
}

}  // namespace desktop
