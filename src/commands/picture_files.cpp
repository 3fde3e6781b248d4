#include "commands/picture_files.h"

#include <cerrno>
#include <vector>

#include "commands/fault_texts.h"
#include "commands/segment_files.h"
#include "picturefile/picture_strip.h"
#include "render/ink_import.h"
#include "synth/wavetable.h"
#include "wavefile/wavetable_writer.h"
#include "wavetablefile/cycle_picture.h"
#include "wavetablefile/wavetable_reader.h"

namespace commands {

namespace {

const ui::FileFilter kPngFilter{"PNG画像 (*.png)", "*.png"};
const ui::FileFilter kWaveFilter{"Wave files (*.wav)", "*.wav"};
const ui::FileFilter kWavetableFilter{"ウェーブテーブル (*.wav *.wt)", "*.wav *.wt"};

constexpr char kWavetableRefused[] = "このウェーブテーブルは読み込めません。";
constexpr char kAcceptedWavetables[] =
    "読み込めるのは、8・16・24・32ビットPCMか32ビット浮動小数点のWAVファイルと、.wt ファイルです。";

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

// Why a wavetable was refused, in the user's words.
std::string WavetableReason(const wavetablefile::Wavetable& table) {
  const std::string n = std::to_string(table.detail);
  switch (table.refusal) {
    case wavetablefile::Refusal::NotWavetable:
      return "WAVファイルでも .wt ファイルでもありません。";
    case wavetablefile::Refusal::UnsupportedSamples:
      return "読み込めない形式のサンプルです。";
    case wavetablefile::Refusal::MarkerZero:
      return "clm チャンクのフレームの大きさが 0 です。";
    case wavetablefile::Refusal::MarkerTooLarge:
      return "clm チャンクのフレームの大きさ（" + n + " サンプル）がファイルの長さを超えています。";
    case wavetablefile::Refusal::MarkerNotNumber:
      return "clm チャンクのフレームの大きさが数ではありません。";
    case wavetablefile::Refusal::NoSamples:
      return "サンプルがひとつもありません。";
    case wavetablefile::Refusal::FrameDoesNotDivide:
      return n + " サンプルずつのフレームでは、サンプルの数が割り切れません。";
    case wavetablefile::Refusal::CountsDisagree:
      return ".wt のヘッダーにあるフレームの大きさと数が、データの長さと合いません。";
    case wavetablefile::Refusal::DeclaredBeyondFile:
      return n + " バイトとあるチャンクが、ファイルの終わりを越えています。";
    case wavetablefile::Refusal::TooManyFrames:
      return "フレームが " + n + " 個あり、読み込める 4096 個を超えています。";
    case wavetablefile::Refusal::TooLarge:
      return "サンプルが " + n + " バイトあり、読み込める 64 MiB を超えています。";
    case wavetablefile::Refusal::None:
      break;
  }
  return "";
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

void PictureFiles::ImportWavetable() {
  if (const auto path = services_.files.AskOpen({kWavetableFilter, "wav", ""})) {
    ImportWavetableFrom(*path);
  }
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

void PictureFiles::ImportWavetableFrom(const std::string& path) {
  log_.Add("ウェーブテーブル読み込み中...");
  const wavefile::Result<wavetablefile::Wavetable> read = wavetablefile::ReadWavetableFile(path);
  if (!read) {
    ReportReadRefusal("ファイルを読み込めませんでした。", RefusalDetail(read.error()));
    return;
  }
  wavetablefile::Wavetable table = read.value();
  if (table.ask) {
    // The sizes that divide the file, or the whole file as one cycle.
    const std::size_t length = table.samples.size();
    std::vector<std::string> labels;
    for (const int size : table.choices) labels.push_back(std::to_string(size) + " サンプル");
    labels.push_back("全体で1周期");
    const std::string text = "1フレームのサンプル数が分かりません。\r\n" + path + " は " +
                             std::to_string(length) +
                             " サンプルです。\r\n"
                             "割り切れる大きさを選ぶか、全体を1周期として読み込んでください。";
    const std::optional<int> chosen = services_.choices.Choose(text, window_.Caption(), labels);
    if (!chosen) {
      log_.Add("読み込みを取りやめました。");
      return;
    }
    const auto index = static_cast<std::size_t>(*chosen);
    const int size = index < table.choices.size() ? table.choices[index] : static_cast<int>(length);
    table = wavetablefile::WithFrameSize(std::move(table), size);
  }
  if (!table.ok()) {
    ReportReadRefusal(std::string(kWavetableRefused) + "\r\n" + kAcceptedWavetables,
                      path + "：" + WavetableReason(table));
    return;
  }

  // Drawn over copies of the stored pictures; only those the import changes are replaced.
  std::vector<gdi::Picture> pictures;
  for (const gdi::Picture* stored : editor_.Pictures()) {
    pictures.push_back(stored != nullptr ? *stored : gdi::Picture(kCanvasWidth, kCanvasHeight));
  }
  std::vector<gdi::Picture*> targets;
  for (gdi::Picture& picture : pictures) targets.push_back(&picture);
  const int selected = editor_.SelectedSegment();
  wavetablefile::DrawTable(table, targets, selected, kSegmentGeometry, app_.SampleRate);
  for (int k = 0; k < kSegmentCount; ++k) {
    if (table.FrameCount() > 1 || k == selected) {
      editor_.ReplacePicture(k, pictures[static_cast<std::size_t>(k)]);
    }
  }
  editor_.PicturesChanged();
  log_.Add("完了！");
  log_.Add("入力ファイル：" + path);
}

void PictureFiles::ReportReadRefusal(const std::string& text, const std::string& detail) {
  services_.boxes.Show(text + "\r\n\r\n" + detail, window_.Caption(), ui::MB_ICONEXCLAMATION);
  log_.Add(text);
  log_.Add(detail + "\r\n");
}

void PictureFiles::ReportWriteFailure(const std::string& what, const std::string& reason) {
  const std::string text = what + "を書き出せませんでした。書き出し先のファイルは元のままです。";
  services_.boxes.Show(text + "\r\n\r\n" + reason, window_.Caption(), ui::MB_ICONEXCLAMATION);
  log_.Add(text);
  log_.Add(reason + "\r\n");
}

}  // namespace commands
