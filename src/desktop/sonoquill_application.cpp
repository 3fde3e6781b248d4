#include "desktop/sonoquill_application.h"

#include <QFontInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QSvgRenderer>
#include <QtEndian>
#include <exception>
#include <iostream>

#include "desktop/accessible_widgets.h"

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

// Whether the face `font` resolves to has `family` among its family names, in any language. The
// name Qt and fontconfig report is the one in the user's language: under a Japanese locale
// IPAPGothic calls itself "IPA Pゴシック".
bool ResolvesToFamily(const QFont& font, const QString& family) {
  // The face's "name" table: a header of three 16-bit fields, then 12-byte records of platform,
  // encoding, language, name id, length and offset into the strings that follow the records.
  const QByteArray table = QRawFont::fromFont(font).fontTable("name");
  const auto field = [&table](qsizetype at) -> int {
    if (at < 0 || at + 2 > table.size()) return -1;
    return qFromBigEndian<quint16>(table.constData() + at);
  };
  const int count = field(2);
  const int strings = field(4);
  for (int i = 0; i < count; ++i) {
    const qsizetype record = 6 + qsizetype{i} * 12;
    const int platform = field(record);
    const int nameId = field(record + 6);
    const int length = field(record + 8);
    const qsizetype at = qsizetype{strings} + field(record + 10);
    if (length < 0 || at + length > table.size()) break;
    if (nameId != 1 && nameId != 16) continue;  // the family, and the typographic family
    const char* bytes = table.constData() + at;
    QString name;
    if (platform == 0 || platform == 3) {  // Unicode and Windows: UTF-16, big-endian
      for (int c = 0; c + 1 < length; c += 2) name += QChar(qFromBigEndian<quint16>(bytes + c));
    } else {
      name = QString::fromLatin1(bytes, length);
    }
    if (name.compare(family, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

SonoquillApplication::SonoquillApplication(int& argc, char** argv, words::Language language)
    : QApplication(argc, argv) {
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
  if (!ResolvesToFamily(uiFont, QString::fromUtf8(kUiFontFamily))) {
    std::cerr << "Sonoquill: the font " << kUiFontFamily
              << " is not installed (Debian: fonts-ipafont-gothic); Japanese text will use "
              << QFontInfo(uiFont).family().toStdString() << "\n";
  }

  if (language == words::Language::English) {
    // Qt's own texts are English already.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  } else {
    LoadJapaneseQtTexts();
  }

  // What a screen reader finds beyond what Qt's own widgets tell it.
  InstallAccessibleWidgets();

  glyphs_ = std::make_unique<QtGlyphSource>(uiFont);
  gdi::SetFallbackGlyphSource(glyphs_.get());
}

void SonoquillApplication::LoadJapaneseQtTexts() {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  if (qtTranslator_.load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&qtTranslator_);
  } else {
    std::cerr << "Sonoquill: Qt's Japanese texts are not installed (Debian: "
                 "qt6-translations-l10n); dialog buttons stay in English\n";
  }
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
