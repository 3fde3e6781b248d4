// The Open and Save commands. Open reads a 16-bit WAV file whole into memory and switches to file
// editing; the file is checked whole before anything is replaced, so a refused file leaves the one
// loaded before, and its settings, as they were. Save writes the generated block or the edited
// file data.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <string>

#include "app/main_form.h"
#include "wavefile/save_routines.h"
#include "wavefile/wave_loader.h"

namespace {

constexpr char kReadError[] = "WAVEファイル読み込みでエラーが発生しました。";

using Clock = std::chrono::steady_clock;

// Shows how far a long Open or Save has got in status panel 1 ("保存中... 42%") once it has run
// for FileProgressDelay, and lets the windows repaint between the pieces of the file, a few times
// a second (a repaint costs a few milliseconds: one for every piece would slow a large file
// down). When the file work ends, panel 1 shows again what it showed before.
class FileProgress {
 public:
  FileProgress(TForm1& form, std::string label)
      : form_(form), label_(std::move(label)), before_(form.StatusBar1.PanelText(1)) {}
  ~FileProgress() {
    if (percent_ >= 0) form_.StatusBar1.SetPanelText(1, before_);
  }
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

  wavefile::Progress Callback() {
    return [this](std::uint64_t done, std::uint64_t total) { Report(done, total); };
  }

 private:
  void Report(std::uint64_t done, std::uint64_t total) {
    const Clock::time_point now = Clock::now();
    if (now - start_ < form_.FileProgressDelay) return;
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    if (percent == percent_) return;
    if (percent_ >= 0 && percent < 100 && now - shownAt_ < kRepaintInterval) return;
    percent_ = percent;
    shownAt_ = now;
    form_.StatusBar1.SetPanelText(1, label_ + " " + std::to_string(percent) + "%");
    form_.services.screen.Update();
  }

  TForm1& form_;
  std::string label_;
  std::string before_;
  static constexpr std::chrono::milliseconds kRepaintInterval{80};

  Clock::time_point start_ = Clock::now();
  Clock::time_point shownAt_;
  int percent_ = -1;  // none shown yet
};

// What the open and save dialogs of WAV files are given: the filter and the default extension.
ui::FileDialogOptions WaveFileDialogOptions(std::string initialName) {
  return {{"Wave files (*.wav)", "*.wav"}, "wav", std::move(initialName)};
}

}  // namespace

void TForm1::K4Click() {
  const std::optional<std::string> path = services.files.AskOpen(WaveFileDialogOptions(""));
  if (path) OpenWaveFile(*path);
}

void TForm1::OpenWaveFile(const std::string& path) {
  app.LoadedFileName = path;
  Memo1.Add(app.LoadedFileName + "\r\n");

  wavefile::Result<wavefile::LoadedWave> file = [&] {
    FileProgress progress(*this, "読み込み中...");
    return wavefile::LoadWaveFile(app.LoadedFileName, progress.Callback());
  }();
  if (!file) {
    const wavefile::FileError& error = file.error();
    const auto refuse = [this](const std::string& text) {
      boxes.Show(text, Caption(), ui::MB_ICONEXCLAMATION);
      Memo1.Add(text + "\r\n");
    };
    switch (error.fault) {
      case wavefile::Fault::CannotOpen:
        boxes.Show("Error Opening File.", "エラー", ui::MB_OK);
        return;
      case wavefile::Fault::NotSixteenBit:
        refuse("16bitフォーマット以外のファイルは非対応です。");
        return;
      case wavefile::Fault::RateTooHigh:
        refuse("サンプリング周波数が " + std::to_string(wavefile::kMaxWaveRate) +
               "Hz を超えるフォーマットのファイルは非対応です。");
        return;
      case wavefile::Fault::RateZero:
        refuse("サンプリング周波数が 0Hz のファイルは非対応です。");
        return;
      case wavefile::Fault::UnsupportedChannels:
        refuse("モノラル・ステレオ以外のファイルは非対応です。");
        return;
      case wavefile::Fault::OutOfMemory:
      case wavefile::Fault::TooLarge:
        refuse("メモリが不足しているためファイルを読み込めません。");
        return;
      case wavefile::Fault::ChunkNotFound:
      case wavefile::Fault::ReadFailed:
      case wavefile::Fault::WriteFailed:
        // A failed chunk walk shows its code first.
        ReportMmioError(error.chunkResult);
        Memo1.Add(kReadError);
        return;
    }
    return;
  }

  // The file is good: from here on it replaces the one loaded before.
  wavefile::LoadedWave& wave = file.value();
  const audio::WaveFormatEx& format = wave.format;
  app.LoadedFormat = format;
  app.LoadedDataBytes = wave.dataBytes;
  app.LoadedData = std::move(wave.data);
  Memo1.Add(std::to_string(app.LoadedDataBytes) + " bytes of wave data loaded from file.");
  app.LoadedFrameBytes = format.nChannels * (format.wBitsPerSample / 8u);

  RadioGroup2.SetItemIndex(format.nChannels - 1);

  std::string status = std::to_string(format.wBitsPerSample) + "bit ";
  app.SampleRate = static_cast<std::int32_t>(format.nSamplesPerSec);
  status += std::to_string(app.SampleRate) + "Hz ";
  if (format.nChannels == 1) status += "モノラル";
  if (format.nChannels == 2) status += "ステレオ";
  StatusBar1.SetPanelText(2, status);

  RadioGroup1.SetItemIndex(1);
  RadioGroup1.SetEnabled(false);
  RadioGroup2.SetEnabled(false);

  // A byte rate of 0 would divide by zero; the format's own rate stands in for it.
  std::uint32_t bytesPerSecond = format.nAvgBytesPerSec;
  if (bytesPerSecond == 0) bytesPerSecond = format.nSamplesPerSec * app.LoadedFrameBytes;
  const double seconds = std::trunc(static_cast<double>(app.LoadedDataBytes) / bytesPerSecond);
  TrackBar1.SetMax(static_cast<int>(std::min(seconds, static_cast<double>(INT_MAX))));
  TrackBar1.SetPosition(0);
  Label3.SetCaption("再生位置 " + std::to_string(ChosenSecond()) + "秒");

  Button5Click();
}

void TForm1::K5Click() {
  const ui::SaveDialogResult answer =
      services.files.AskSave(WaveFileDialogOptions(app.SaveFileName));
  app.SaveFileName = answer.name;
  if (!answer.confirmed) return;

  Memo1.Add("ファイル出力中...");
  Memo1.Add("触るな危険！！");
  const wavefile::SaveOutcome saved = [&] {
    if (app.LoadedDataBytes == 0) {
      return wavefile::SaveGeneratedBlock(app.SaveFileName, app.BlockSamples[0], app.SampleRate,
                                          ChannelCount() - 1);
    }
    FileProgress progress(*this, "保存中...");
    return wavefile::SaveLoadedData(
        app.SaveFileName,
        {app.LoadedFormat, app.LoadedData, app.LoadedDataBytes, app.LoadedFrameBytes},
        app.LoadedFormat.nChannels - 1, progress.Callback());
  }();
  if (saved.code == SaveResultFailed) {
    Memo1.Add(
        "ファイル保存処理で例外エラーが発生しました。\r\n"
        "ファイル出力が正常に完了しなかった可能性があります。");
    // Why, in the file layer's and the system's words.
    Memo1.Add(saved.failure->Text());
  }
  Memo1.Add("完了！");
  Memo1.Add("出力ファイル：" + app.SaveFileName);
}
