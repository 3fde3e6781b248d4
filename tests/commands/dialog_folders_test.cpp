// The file dialogs of both windows start in the folder that the last confirmed one of them used in
// this run, and the picture and wavetable exports suggest a name as Save does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "support/test_world.h"
#include "support/wav_files.h"

namespace {

// One dialog of the run: what opens it, the folder it must start in, and how it is answered
// (a path, or nothing for cancel).
struct DialogStep {
  const char* what;
  std::function<void(TestWorld&)> click;
  bool save;
  std::string expectedFolder;
  std::optional<std::string> answer;
};

TEST(DialogFolders, EveryDialogStartsInTheFolderTheLastConfirmedOneUsed) {
  TempDir dir;
  for (const char* sub : {"songs", "pictures", "tables"}) {
    std::filesystem::create_directory(dir.path() / sub);
  }
  const std::string songs = dir.File("songs");
  const std::string pictures = dir.File("pictures");
  const std::string tables = dir.File("tables");
  const std::string song = dir.Write("songs/in.wav", Wave16(2, 8000, PatternSamples(16000)));

  const auto open = [](TestWorld& w) { w.form1.K4.Click(); };
  const auto save = [](TestWorld& w) { w.form1.K5.Click(); };
  const auto exportMain = [](TestWorld& w) { w.form1.ExportPicturesItem.Click(); };
  const auto importRight = [](TestWorld& w) { w.form2.ImportPicturesItem.Click(); };
  const auto wavetableRight = [](TestWorld& w) { w.form2.ExportWavetableItem.Click(); };
  const DialogStep steps[] = {
      {"the first dialog: the working folder", open, false, "", std::nullopt},
      {"a cancelled dialog changes nothing", exportMain, true, "", std::nullopt},
      {"open a file", open, false, "", song},
      {"save after open", save, true, songs, pictures + "/out.wav"},
      {"the right window's import after a save", importRight, false, pictures, std::nullopt},
      {"a wavetable after a cancelled import", wavetableRight, true, pictures,
       tables + "/table.wav"},
      {"picture export after a wavetable", exportMain, true, tables, pictures + "/strip.png"},
      {"open after an export", open, false, pictures, std::nullopt},
      {"save after a cancelled open", save, true, pictures, std::nullopt},
  };
  TestWorld w;
  w.form1.RadioGroup2.SetItemIndex(1);  // stereo: the right-channel window shows
  for (const DialogStep& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.save) {
      w.dialogs.AnswerSave({step.answer.has_value(), step.answer.value_or("")});
    } else {
      w.dialogs.AnswerOpen(step.answer);
    }
    step.click(w);
    const auto& asked = step.save ? w.dialogs.saveOptions : w.dialogs.openOptions;
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().initialFolder, step.expectedFolder);
    EXPECT_TRUE(w.dialogs.shown.empty()) << w.dialogs.shown.front().text;
  }
  EXPECT_TRUE(std::filesystem::exists(tables + "/table.wav"));
  EXPECT_TRUE(std::filesystem::exists(pictures + "/strip.png"));

  // Nothing is kept for the next run.
  TestWorld next;
  next.dialogs.AnswerOpen(std::nullopt);
  next.form1.K4.Click();
  EXPECT_EQ(next.dialogs.openOptions.at(0).initialFolder, "");
}

TEST(DialogFolders, PictureAndWavetableExportsSuggestNoNameWithTheirKind) {
  TestWorld w;
  TempDir dir;
  w.form1.RadioGroup2.SetItemIndex(1);
  const struct {
    const char* what;
    ui::MenuItem& item;
    std::string suggested;
    std::string chosen;
  } cases[] = {
      {"main pictures", w.form1.ExportPicturesItem, "NoName.png", dir.File("main.png")},
      {"right pictures", w.form2.ExportPicturesItem, "NoName.png", dir.File("right.png")},
      {"main wavetable", w.form1.ExportWavetableItem, "NoName_wavetable.wav", dir.File("m.wav")},
      {"right wavetable", w.form2.ExportWavetableItem, "NoName_wavetable.wav", dir.File("r.wav")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w.dialogs.AnswerSave({true, c.chosen});
    c.item.Click();
    EXPECT_EQ(w.dialogs.saveOptions.back().initialName, c.suggested);
    // The next one starts from the name chosen.
    w.dialogs.AnswerSave({false, c.chosen});
    c.item.Click();
    EXPECT_EQ(w.dialogs.saveOptions.back().initialName, c.chosen);
  }
}

}  // namespace
