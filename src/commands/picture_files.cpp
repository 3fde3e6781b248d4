#include "commands/picture_files.h"

#include <cerrno>
#include <vector>

#include "commands/fault_texts.h"
#include "commands/segment_files.h"
#include "picturefile/picture_strip.h"
#include "render/ink_import.h"
#include "synth/wavetable.h"
#include "wavefile/wavetable_writer.h"

namespace commands {

namespace {

const ui::FileFilter kPngFilter{"PNG画像 (*.png)", "*.png"};
const ui::FileFilter kWaveFilter{"Wave files (*.wav)", "*.wav"};

constexpr char kAcceptedImages[] =
    "読み込めるのは、10枚のイメージを縦に並べた 510 × 2400 ピクセルのPNG画像か、"
    "選択中のイメージ1枚分の 510 × 240 ピクセルのPNG画像です。";

std::string RefusalText(const wavefile::FileError& error) {
  switch (error.fault) {
    case wavefile::Fault::WrongSize:
      return "この大きさの画像は読み込めません。";
    case wavefile::Fault::NotPng:
      return "PNG画像として読み込めないファイルです。";
    default:
      return "ファイルを読み込めませんでした。";
  }
}

std::string KindName(wavefile::FileKind kind) {
  switch (kind) {
    case wavefile::FileKind::Directory:
      return "フォルダ";
    case wavefile::FileKind::NamedPipe:
      return "名前付きパイプ";
    case wavefile::FileKind::Device:
      return "デバイス";
    case wavefile::FileKind::Socket:
      return "ソケット";
    case wavefile::FileKind::Regular:
    case wavefile::FileKind::Other:
      break;
  }
  return "特殊なファイル";
}

// The refusal's second line: which file, and what was found wrong with it.
std::string RefusalDetail(const wavefile::FileError& error) {
  const std::string& path = error.path;
  switch (error.fault) {
    case wavefile::Fault::CannotOpen:
      if (error.systemError != 0) {
        return path + " を開けません（" + SystemReason(error.systemError) + "）。";
      }
      return path + " は" + KindName(error.kind) + "で、通常のファイルではありません。";
    case wavefile::Fault::ReadFailed:
      return path + " の読み込み中にエラーが発生しました（" + SystemReason(error.systemError) +
             "）。";
    case wavefile::Fault::WrongSize:
      return path + " は " + std::to_string(error.width) + " × " + std::to_string(error.height) +
             " ピクセルの画像です。";
    case wavefile::Fault::OutOfMemory:
      return path + " を読み込むためのメモリが足りません。";
    case wavefile::Fault::NotPng:
      switch (error.image) {
        case wavefile::ImageFault::Empty:
          return path + " は空のファイルです。";
        case wavefile::ImageFault::NoSignature:
          return path + " はPNG画像ではありません（先頭にPNGの印がありません）。";
        case wavefile::ImageFault::ChunkPastEnd:
          return path + " のチャンク「" + error.chunk +
                 "」は、ファイルの終わりを越える長さになっています。";
        case wavefile::ImageFault::ChunkTooLong:
          return path + " のチャンク「" + error.chunk + "」は、PNGにあり得ない長さになっています。";
        case wavefile::ImageFault::Damaged:
          if (!error.chunk.empty())
            return path + " のチャンク「" + error.chunk + "」が壊れています。";
          return path + " の画像データが壊れています。";
        case wavefile::ImageFault::None:
          break;
      }
      break;
    default:
      break;
  }
  return path + " を読み込めませんでした。";
}

}  // namespace

void PictureFiles::ExportPictures() {
  const ui::SaveDialogResult answer =
      services_.files.AskSave({kPngFilter, "png", lastPictureName_});
  lastPictureName_ = answer.name;
  if (answer.confirmed) ExportPicturesTo(answer.name);
}

void PictureFiles::ImportPictures() {
  if (const auto path = services_.files.AskOpen({kPngFilter, "png", ""})) {
    ImportPicturesFrom(*path);
  }
}

void PictureFiles::ExportWavetable() {
  const ui::SaveDialogResult answer =
      services_.files.AskSave({kWaveFilter, "wav", lastWavetableName_});
  lastWavetableName_ = answer.name;
  if (answer.confirmed) ExportWavetableTo(answer.name);
}

void PictureFiles::ExportPicturesTo(const std::string& path) {
  log_.Add("画像出力中...");
  const wavefile::Result<void> written =
      picturefile::WriteStrip(path, editor_.Pictures(), kSegmentStrip);
  if (!written) {
    ReportWriteFailure("画像", written.error().Text());
    return;
  }
  log_.Add("完了！");
  log_.Add("出力ファイル：" + path);
}

void PictureFiles::ImportPicturesFrom(const std::string& path) {
  log_.Add("画像読み込み中...");
  const wavefile::Result<gdi::RgbaImage> read = picturefile::ReadPictureImage(path, kSegmentStrip);
  if (!read) {
    const std::string text = RefusalText(read.error()) + "\r\n" + kAcceptedImages;
    const std::string detail = RefusalDetail(read.error());
    services_.boxes.Show(text + "\r\n\r\n" + detail, window_.Caption(), ui::MB_ICONEXCLAMATION);
    log_.Add(text);
    log_.Add(detail + "\r\n");
    return;
  }
  const gdi::RgbaImage& image = read.value();
  const bool strip = kSegmentStrip.IsStrip(image.width, image.height);
  const int first = strip ? 0 : editor_.SelectedSegment();
  const int count = strip ? kSegmentCount : 1;
  gdi::Picture picture(kCanvasWidth, kCanvasHeight);
  for (int i = 0; i < count; ++i) {
    gdi::Canvas canvas(picture);
    render::RebuildFromImage(canvas, image, i * kCanvasHeight, app_.CanvasLeftMargin,
                             app_.CanvasTopMargin, app_.SampleRate);
    editor_.ReplacePicture(first + i, picture);
  }
  editor_.PicturesChanged();
  log_.Add("完了！");
  log_.Add("入力ファイル：" + path);
}

void PictureFiles::ExportWavetableTo(const std::string& path) {
  log_.Add("ウェーブテーブル出力中...");
  std::vector<std::int16_t> samples;
  samples.reserve(kSegmentCount * synth::kWavetableFrameSize);
  for (const synth::WavetableFrame& frame : PictureFrames(editor_.Pictures(), app_.SampleRate)) {
    samples.insert(samples.end(), frame.begin(), frame.end());
  }
  const wavefile::Result<void> written =
      wavefile::WriteWavetableFile(path, samples, synth::kWavetableFrameSize);
  if (!written) {
    ReportWriteFailure("ウェーブテーブル", written.error().Text());
    return;
  }
  log_.Add("完了！");
  log_.Add("出力ファイル：" + path);
}

void PictureFiles::ReportWriteFailure(const std::string& what, const std::string& reason) {
  const std::string text = what + "を書き出せませんでした。書き出し先のファイルは元のままです。";
  services_.boxes.Show(text + "\r\n\r\n" + reason, window_.Caption(), ui::MB_ICONEXCLAMATION);
  log_.Add(text);
  log_.Add(reason + "\r\n");
}

}  // namespace commands
