// The windows in English: every caption fits its control whole, and no control, menu item or
// log line shows Japanese.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <string>

#include "desktop/radio_group_widget.h"
#include "desktop_world.h"
#include "support/english_words.h"

namespace {

bool ShowsJapanese(const QString& text) {
  return HasJapanese(text.toStdString());
}

int Advance(const QWidget& widget, const QString& text) {
  return widget.fontMetrics().horizontalAdvance(text);
}

// A push button's text has at least the style's margin on each side.
int ButtonMargin(const QWidget& button) {
  return button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
}

// The indicator and its spacing left of a check box's or radio button's text.
int IndicatorRoom(const QWidget& widget, QStyle::PixelMetric indicator, QStyle::PixelMetric gap) {
  return widget.style()->pixelMetric(indicator, nullptr, &widget) +
         widget.style()->pixelMetric(gap, nullptr, &widget);
}

void ExpectWholeAndEnglish(desktop::FormWindow& window) {
  const ui::Form& form = window.Model();
  SCOPED_TRACE(form.Name());
  EXPECT_FALSE(ShowsJapanese(window.windowTitle())) << window.windowTitle().toStdString();
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    const std::string name = widget->objectName().toStdString();
    EXPECT_FALSE(ShowsJapanese(widget->accessibleName()))
        << name << ": " << widget->accessibleName().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_FALSE(ShowsJapanese(button->text())) << name;
      EXPECT_LE(Advance(*button, button->text()) + 2 * ButtonMargin(*button), button->width())
          << name << ": " << button->text().toStdString();
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      EXPECT_FALSE(ShowsJapanese(check->text())) << name;
      EXPECT_LE(IndicatorRoom(*check, QStyle::PM_IndicatorWidth, QStyle::PM_CheckBoxLabelSpacing) +
                    Advance(*check, check->text()),
                check->width())
          << name << ": " << check->text().toStdString();
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      EXPECT_FALSE(ShowsJapanese(radio->text())) << name;
      EXPECT_LE(IndicatorRoom(*radio, QStyle::PM_ExclusiveIndicatorWidth,
                              QStyle::PM_RadioButtonLabelSpacing) +
                    Advance(*radio, radio->text()),
                radio->width())
          << radio->text().toStdString();
    } else if (auto* group = qobject_cast<desktop::RadioGroupWidget*>(widget)) {
      EXPECT_FALSE(ShowsJapanese(group->title())) << name;
      EXPECT_GE(group->CaptionRect().width(), Advance(*group, group->title())) << name;
      EXPECT_LE(group->CaptionRect().right(), group->FrameRect().right()) << name;
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_FALSE(ShowsJapanese(label->text())) << name << ": " << label->text().toStdString();
      // Labels grow to their caption from their place; the window must still hold them.
      EXPECT_LE(label->x() + Advance(*label, label->text()), window.width())
          << name << ": " << label->text().toStdString();
    }
  }
  if (form.ContextMenu != nullptr) {
    for (const ui::MenuItem* item : form.ContextMenu->Items()) {
      EXPECT_FALSE(HasJapanese(item->Caption())) << item->Caption();
    }
  }
  for (const ui::SystemMenuItem& item : form.SystemMenu) {
    EXPECT_FALSE(HasJapanese(item.caption)) << item.caption;
  }
}

TEST(EnglishWindows, EveryCaptionFitsItsControlWholeAndNoneIsJapanese) {
  EnglishWords english;
  DesktopWorld d;
  ExpectWholeAndEnglish(d.window1);
  ExpectWholeAndEnglish(d.window2);
  ExpectWholeAndEnglish(d.window3);
  for (const std::string& line : d.world.form1.Memo1.Lines()) {
    EXPECT_FALSE(HasJapanese(line)) << line;
  }
  EXPECT_FALSE(d.world.form1.Memo1.Lines().empty());
}

// The same windows in the source texts: the check above sees Japanese where there is some.
TEST(EnglishWindows, WithoutTheCatalogueTheWindowsKeepTheirJapanese) {
  DesktopWorld d;
  EXPECT_EQ(d.world.form1.Button2.Caption(), "生成");
  EXPECT_TRUE(HasJapanese(d.world.form1.Button2.Caption()));
  EXPECT_TRUE(HasJapanese(d.world.form3.Caption()));
}

}  // namespace
