/*
 * Open and Save of WAV files for the main window. Open asks for a path, reads the whole file
 * through the loader while a progress display runs, and turns each refusal into a box, a memo
 * line, or both. On success it moves the loaded format and data into AppState, sets and locks the
 * channel and interval groups, and sizes the track bar to the file's whole seconds. It then has
 * BlockLoading show and load second 0. Save writes either the generated block or the loaded data,
 * then logs the outcome and any ownership that could not be carried over.
 */
#include "commands/file_commands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "commands/fault_texts.h"
#include "commands/file_progress.h"
#include "wavefile/save_routines.h"
#include "wavefile/wave_loader.h"
#include "words/tr.h"

using words::Format;
using words::Tr;

namespace commands {

namespace {

// Marked with N_ and translated with Tr where it is logged; the line from ReadFailureDetail always
// follows it.
constexpr char kReadError[] = N_("WAVEファイル読み込みでエラーが発生しました。");

// The line under kReadError: which file, and what the chunk walk or the read found wrong.
std::string ReadFailureDetail(const wavefile::FileError& error) {
  const char* path = error.path.c_str();
  if (error.fault == wavefile::Fault::ReadFailed) {
    return Format(Tr("%s の読み込み中にエラーが発生しました（%s）。"), path,
                  SystemReason(error.systemError).c_str());
  }
  // Only these three chunk names get their own text; any other chunk, or any other fault, falls
  // through to the plain line at the end.
  if (error.fault == wavefile::Fault::ChunkNotFound) {
    if (error.chunk == "RIFF") {
      return Format(Tr("%s は RIFF WAVE ファイルではありません（RIFF チャンクがありません）。"),
                    path);
    }
    if (error.chunk == "fmt ") {
      return Format(Tr("%s の RIFF チャンクに「fmt 」チャンクがありません。"), path);
    }
    if (error.chunk == "data") {
      return Format(Tr("%s には「fmt 」チャンクの後に「data」チャンクがありません。"), path);
    }
  }
  return Format(Tr("%s を読み込めませんでした。"), path);
}

// What the open and save dialogs of WAV files are given: the filter and the default extension.
ui::FileDialogOptions WaveFileDialogOptions(std::string initialName) {
  // The filter pair, the default extension "wav", then the initial name: Open passes an empty one,
  // Save passes the last SaveFileName.
  return {{Tr("Wave files (*.wav)"), "*.wav"}, "wav", std::move(initialName)};
}

}  // namespace

void FileCommands::Open() {
  const std::optional<std::string> path = services_.files.AskOpen(WaveFileDialogOptions(""));
  if (path) OpenWaveFile(*path);
}

void FileCommands::OpenWaveFile(const std::string& path) {
  ui::MessageBoxService& boxes = services_.boxes;
  // The name is set and logged before the read, so the memo shows which file was tried whatever
  // the outcome.
  app_.LoadedFileName = path;
  controls_.log.Add(app_.LoadedFileName + "\r\n");

  // The lambda ends the FileProgress's lifetime with the read, before any box is shown or any
  // state is replaced.
  wavefile::Result<wavefile::LoadedWave> file = [&] {
    FileProgress progress(controls_.status, services_.screen, Tr("読み込み中..."), progressDelay);
    return wavefile::LoadWaveFile(app_.LoadedFileName, progress.Callback());
  }();
  if (!file) {
    const wavefile::FileError& error = file.error();
    const auto refuse = [&](const std::string& text) {
      boxes.Show(text, window_.Caption(), ui::MB_ICONEXCLAMATION);
      controls_.log.Add(text + "\r\n");
    };
    // Every case returns before any AppState field other than the file name is touched.
    switch (error.fault) {
      case wavefile::Fault::CannotOpen:
        boxes.Show(Tr("Error Opening File."), Tr("エラー"), ui::MB_OK);
        return;
      case wavefile::Fault::NotSixteenBit:
        refuse(Tr("16bitフォーマット以外のファイルは非対応です。"));
        return;
      case wavefile::Fault::RateTooHigh:
        refuse(Format(Tr("サンプリング周波数が %dHz を超えるフォーマットのファイルは非対応です。"),
                      wavefile::kMaxWaveRate));
        return;
      case wavefile::Fault::RateZero:
        refuse(Tr("サンプリング周波数が 0Hz のファイルは非対応です。"));
        return;
      case wavefile::Fault::UnsupportedChannels:
        refuse(Tr("モノラル・ステレオ以外のファイルは非対応です。"));
        return;
      case wavefile::Fault::OutOfMemory:
      case wavefile::Fault::TooLarge:
        refuse(Tr("メモリが不足しているためファイルを読み込めません。"));
        return;
      case wavefile::Fault::ChunkNotFound:
      case wavefile::Fault::ReadFailed:
      case wavefile::Fault::WriteFailed:
      case wavefile::Fault::SharedFolderLink:
      case wavefile::Fault::NotPng:
      case wavefile::Fault::WrongSize:
        // A failed chunk walk shows its code first; then the memo says why in words, as Save's
        // failures do.
        ReportMmioError(error.chunkResult);
        controls_.log.Add(Tr(kReadError));
        controls_.log.Add(ReadFailureDetail(error));
        return;
    }
    // Reached only for a fault value that the switch does not list.
    return;
  }

  // The file is good: from here on it replaces the one loaded before.
  wavefile::LoadedWave& wave = file.value();
  const audio::WaveFormatEx& format = wave.format;
  app_.LoadedFormat = format;
  app_.LoadedDataBytes = wave.dataBytes;
  app_.LoadedData = std::move(wave.data);
  controls_.log.Add(Format(Tr("%s bytes of wave data loaded from file."),
                           std::to_string(app_.LoadedDataBytes).c_str()));
  // For example, 16-bit stereo gives 2 * (16 / 8) = 4 bytes per frame.
  app_.LoadedFrameBytes = format.nChannels * (format.wBitsPerSample / 8u);

  // nChannels minus one selects item 0 for mono and item 1 for stereo.
  controls_.channels.SetItemIndex(format.nChannels - 1);

  std::string status = std::to_string(format.wBitsPerSample) + "bit ";
  app_.SampleRate = static_cast<std::int32_t>(format.nSamplesPerSec);
  status += std::to_string(app_.SampleRate) + "Hz ";
  if (format.nChannels == 1) status += Tr("モノラル");
  if (format.nChannels == 2) status += Tr("ステレオ");
  controls_.status.SetPanelText(2, status);

  controls_.interval.SetItemIndex(1);
  controls_.interval.SetEnabled(false);
  controls_.channels.SetEnabled(false);

  // A byte rate of 0 would divide by zero; the format's own rate stands in for it.
  std::uint32_t bytesPerSecond = format.nAvgBytesPerSec;
  if (bytesPerSecond == 0) bytesPerSecond = format.nSamplesPerSec * app_.LoadedFrameBytes;
  // For example, 44100 Hz 16-bit stereo is 176400 bytes per second, so 1,000,000 data bytes give
  // 5.67, truncated to 5. The track bar then runs from 0 to 5.
  const double seconds = std::trunc(static_cast<double>(app_.LoadedDataBytes) / bytesPerSecond);
  // The clamp keeps the conversion to int defined for a very long file.
  controls_.second.SetMax(static_cast<int>(std::min(seconds, static_cast<double>(INT_MAX))));
  controls_.second.SetPosition(0);
  blockLoading_.ShowChosenSecond();

  // Load reads the track bar position just set to 0, so the first second is copied and drawn.
  blockLoading_.Load();
}

void FileCommands::Save() {
  const ui::SaveDialogResult answer =
      services_.files.AskSave(WaveFileDialogOptions(app_.SaveFileName));
  // The name is kept even after a cancel, so the next Save dialog opens with it.
  app_.SaveFileName = answer.name;
  if (!answer.confirmed) return;

  controls_.log.Add(Tr("ファイル出力中..."));
  controls_.log.Add(Tr("触るな危険！！"));
  const wavefile::SaveOutcome saved = [&] {
    // Zero loaded bytes means no file is open: the generated block is written with the channel
    // count from the settings, and without a progress display.
    if (app_.LoadedDataBytes == 0) {
      return wavefile::SaveGeneratedBlock(app_.SaveFileName, app_.BlockSamples[0], app_.SampleRate,
                                          settings_.ChannelCount() - 1);
    }
    FileProgress progress(controls_.status, services_.screen, Tr("保存中..."), progressDelay);
    return wavefile::SaveLoadedData(
        app_.SaveFileName,
        {app_.LoadedFormat, app_.LoadedData, app_.LoadedDataBytes, app_.LoadedFrameBytes},
        app_.LoadedFormat.nChannels - 1, progress.Callback());
  }();
  // failure is read only when the code says the save failed.
  if (saved.code == SaveResultFailed) {
    controls_.log.Add(Tr("ファイル保存処理で例外エラーが発生しました。"));
    controls_.log.Add(Tr("ファイル出力が正常に完了しなかった可能性があります。"));
    // Why, in the file layer's and the system's words.
    controls_.log.Add(saved.failure->Text());
    if (saved.failure->fault == wavefile::Fault::SharedFolderLink) {
      controls_.log.Add(Tr("共有フォルダにある他のユーザーのリンクはたどりません。"));
    }
  } else if (saved.notKept.owner || saved.notKept.group) {
    controls_.log.Add(saved.notKept.owner && saved.notKept.group
                          ? Tr("元のファイルの所有者とグループを引き継げませんでした。")
                      : saved.notKept.owner ? Tr("元のファイルの所有者を引き継げませんでした。")
                                            : Tr("元のファイルのグループを引き継げませんでした。"));
  }
  controls_.log.Add(Tr("完了！"));
  controls_.log.Add(Format(Tr("出力ファイル：%s"), app_.SaveFileName.c_str()));
}

// Leaves "再生" alone: an Open that fails while playback runs must not make "停止" inert.
void FileCommands::ReportMmioError(audio::MMRESULT code) {
  // A zero code shows no box, so the error is reported only through the memo lines.
  if (code == audio::MMSYSERR_NOERROR) return;
  services_.boxes.Show(Format(Tr("エラーコード: %d"), static_cast<int>(code)), Tr("MMIO エラー"),
                       ui::MB_OK);
}

}  // namespace commands
