// A long Open and a long Save show their progress in status panel 1 and let the windows repaint;
// once the file work ends, the panels and the log hold what they would without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_world.h"
#include "support/wav_files.h"

namespace {

// What panel 1 showed: the text before, then "LABEL N%" with N rising to 100, then the text
// before again.
void ExpectProgressShown(const std::vector<std::string>& shown, const std::string& label) {
  ASSERT_GE(shown.size(), 3u) << testing::PrintToString(shown);
  EXPECT_EQ(shown.front(), "OK");
  EXPECT_EQ(shown.back(), "OK");
  int last = -1;
  for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
    ASSERT_TRUE(shown[i].starts_with(label + " ") && shown[i].ends_with("%")) << shown[i];
    const int percent = std::stoi(shown[i].substr(label.size() + 1));
    EXPECT_GT(percent, last) << testing::PrintToString(shown);
    last = percent;
  }
  EXPECT_EQ(last, 100);
}

TEST(FileProgress, ALongOpenAndSaveShowTheirProgressAndPutThePanelBack) {
  TempDir dir;
  // 20 MiB of stereo silence: the data is read and written in pieces of 8 MiB.
  const std::string in = dir.File("long.wav");
  {
    Bytes header = RiffBytes({FmtChunk(1, 2, 48000, 16)}, "WAVE", 36 + (20u << 20));
    PutLE(header, 0x61746164, 4);  // "data"
    PutLE(header, 20u << 20, 4);
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
    std::filesystem::resize_file(in, header.size() + (20u << 20));
  }
  TestWorld w;
  TForm1& f = w.form1;
  f.files.progressDelay = std::chrono::milliseconds(0);
  f.StatusBar1.SetPanelText(1, "OK");

  // Every text panel 1 shows, as it changes.
  std::vector<std::string> shown{f.StatusBar1.PanelText(1)};
  f.StatusBar1.OnChanged = [&] {
    if (shown.back() != f.StatusBar1.PanelText(1)) shown.push_back(f.StatusBar1.PanelText(1));
  };
  w.dialogs.AnswerOpen(in);
  f.K4.Click();
  ExpectProgressShown(shown, "読み込み中...");
  EXPECT_EQ(w.screen.updates, static_cast<int>(shown.size()) - 2) << "a repaint for each";
  EXPECT_EQ(f.Memo1.Lines().back(), "") << "Open ended as it does, with its last line";
  EXPECT_EQ(w.app.LoadedDataBytes, 20u << 20);

  shown = {f.StatusBar1.PanelText(1)};
  w.screen.updates = 0;
  w.dialogs.AnswerSave({true, dir.File("copy.wav")});
  f.K5.Click();
  ExpectProgressShown(shown, "保存中...");
  EXPECT_EQ(w.screen.updates, static_cast<int>(shown.size()) - 2);
  EXPECT_EQ(f.Memo1.Lines().back(), "出力ファイル：" + dir.File("copy.wav"));
  EXPECT_EQ(std::filesystem::file_size(dir.File("copy.wav")), 44u + (20u << 20));

  // A command that ends within the delay shows nothing.
  f.files.progressDelay = std::chrono::hours(1);
  shown = {f.StatusBar1.PanelText(1)};
  w.screen.updates = 0;
  w.dialogs.AnswerOpen(in);
  f.K4.Click();
  EXPECT_EQ(shown, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(w.screen.updates, 0);
}

}  // namespace
