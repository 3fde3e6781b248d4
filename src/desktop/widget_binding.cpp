/*
 * Converts between the controls' model and Qt: placement and state onto a widget, 0x00BBGGRR
 * colours and pictures into Qt colours and images, and the focus ring, drawn by a widget's paint
 * handler.
 */
#include "desktop/widget_binding.h"

#include <QPainter>

namespace desktop {

void ApplyPlacement(QWidget& widget, const ui::Control& control) {
  widget.setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
  widget.setEnabled(control.Enabled());
  widget.setVisible(control.Visible());
  const QString name = ToQString(control.AccessibleName());
  // An empty name leaves the widget's own in place, and an unchanged one is not set again.
  if (!name.isEmpty() && widget.accessibleName() != name) widget.setAccessibleName(name);
}

void DrawFocusRing(QWidget& widget, const QRect& rect) {
  QPainter painter(&widget);
  QPen pen(widget.palette().color(QPalette::Active, QPalette::Highlight), 2);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A pen of two pixels on a rectangle one pixel in covers the outer two rows and columns.
  painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
}

QColor ToQColor(gdi::Color color) {
  // Red is the low byte: 0x000080FF gives red 255, green 128, blue 0.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QImage ToQImage(const gdi::Picture& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  const gdi::Color* source = picture.Data();
  // The source is read as one run of width times height pixels, row after row. Every pixel is made
  // opaque.
  for (int y = 0; y < picture.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width(); ++x) {
      const gdi::Color c = *source++;
      // Swap red and blue: 0x00BBGGRR becomes 0xFFRRGGBB.
      row[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
  }
  return image;
}

}  // namespace desktop
