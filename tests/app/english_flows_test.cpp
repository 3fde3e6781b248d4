// The program in English, driven through its controls: the words at their places, and every
// memo line, box, choice and dialog filter of the common flows and refusals without Japanese.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/english_words.h"
#include "support/temp_dir.h"
#include "support/test_world.h"
#include "support/wav_files.h"

namespace {

TEST(EnglishFlows, TheWindowsWordsStandAtTheirPlaces) {
  EnglishWords english;
  TestWorld w;
  TForm1& f = w.form1;
  // Each pair is the text shown and the English expected there. The image's name is cut to its
  // first 7 characters, so only its start is compared.
  const std::vector<std::pair<std::string, std::string>> places = {
      {f.Button2.Caption(), "Generate"},
      {f.Button3.Caption(), "Play"},
      {f.Button4.Caption(), "Stop"},
      {f.Button5.Caption(), "Confirm"},
      {f.Button1.Caption(), "Clear"},
      {f.RadioGroup1.Caption(), "Interval"},
      {f.RadioGroup2.Caption(), "Channels"},
      {f.RadioGroup2.Items().at(0), "Mono"},
      {f.RadioGroup3.Caption(), "Mode"},
      {f.RadioGroup4.Caption(), "Pen size"},
      {f.Label3.Caption(), "Position 0s"},
      {f.K3.Caption(), "New"},
      {f.K4.Caption(), "Open..."},
      {f.K5.Caption(), "Save..."},
      {f.CopyItem.Caption(), "Copy"},
      {f.PasteItem.Caption(), "Paste"},
      {f.KeyboardItem.Caption(), "Play on Keyboard..."},
      {f.Image1.AccessibleName(), "Canvas"},
      {f.ScrollBox1.Children().at(0)->AccessibleName().substr(0, 7), "Image 1"},
      {w.form3.Caption(), "Sonoquill - Keyboard"},
      {w.form3.Button1.Caption(), "Octave down"},
  };
  // EXPECT rather than ASSERT, so one wrong word does not hide the others.
  for (const auto& [shown, word] : places) EXPECT_EQ(shown, word);
}

TEST(EnglishFlows, GenerateSaveAndEachRefusalSpeakEnglish) {
  EnglishWords english;
  TestWorld w;
  TempDir dir;
  // Every box is answered yes, so the confirmation that New asks for goes ahead.
  w.dialogs.AnswerAnyBox = [](const ShownBox&) { return ui::IDYES; };

  w.form1.Button2.Click();  // 生成
  const std::string saved = dir.File("out.wav");
  // Each dialog's answer is queued before the click that shows it.
  w.dialogs.AnswerSave({true, saved});
  w.form1.K5.Click();
  // Two bytes cannot make a WAV file, so opening this one is refused with a box.
  w.dialogs.AnswerOpen(dir.Write("bad.wav", Bytes{'R', 'I'}));
  w.form1.K4.Click();
  w.dialogs.AnswerOpen(dir.Write("bad.png", Bytes{1, 2, 3}));
  w.form1.ImportPicturesItem.Click();
  std::vector<std::int16_t> cycles(5120);  // 256, 512 and 1024 divide it: the size is asked for
  // 5120 samples are 20, 10 or 5 cycles of the three sizes offered.
  w.dialogs.AnswerOpen(dir.Write("odd.wav", Wave16(1, 44100, cycles)));
  // No choice made: the import is cancelled, which yields the memo line checked below.
  w.dialogs.AnswerChoice(std::nullopt);
  w.form2.ImportWavetableItem.Click();
  w.form1.K3.Click();  // 新規作成, confirmed

  const std::vector<std::string>& memo = w.form1.Memo1.Lines();
  EXPECT_NE(std::find(memo.begin(), memo.end(), "Output file: " + saved), memo.end());
  EXPECT_NE(std::find(memo.begin(), memo.end(), "Import cancelled."), memo.end());
  // Every line is checked, not only the two looked for, and a failing line is printed.
  for (const std::string& line : memo) EXPECT_FALSE(HasJapanese(line)) << line;
  // ASSERT, because the loop below would prove nothing over an empty list.
  ASSERT_GE(w.dialogs.shown.size(), 3u);  // the refused WAV file, the refused PNG, New
  for (const ShownBox& box : w.dialogs.shown) {
    EXPECT_FALSE(HasJapanese(box.text + box.title)) << box.title << ": " << box.text;
    // An empty text would pass the Japanese check, so it must not be empty.
    EXPECT_FALSE(box.text.empty());
  }
  ASSERT_EQ(w.dialogs.choicesShown.size(), 1u);
  const ShownChoice& choice = w.dialogs.choicesShown[0];
  EXPECT_FALSE(HasJapanese(choice.text)) << choice.text;
  // The four choices, in the order they are shown.
  EXPECT_EQ(choice.choices, (std::vector<std::string>{"256 samples", "512 samples", "1024 samples",
                                                      "Whole file as one cycle"}));
  // The filters of both the open and the save dialogs.
  for (const auto* options : {&w.dialogs.openOptions, &w.dialogs.saveOptions}) {
    for (const ui::FileDialogOptions& asked : *options) {
      EXPECT_FALSE(HasJapanese(asked.filter.description)) << asked.filter.description;
    }
  }
  // All three panels of the status bar.
  for (int panel = 0; panel < 3; ++panel) {
    EXPECT_FALSE(HasJapanese(w.form1.StatusBar1.PanelText(panel)));
  }
}

}  // namespace
