/*
 * Carries the picture and wavetable file commands of one segment window: each dialog entry point
 * asks for a path and passes it to the matching ...To or ...From method. Exports collect the
 * editor's pictures, log progress in the memo and write through the picture-strip or wavetable
 * writer, sending any error to ReportWriteFailure. Imports read the file and turn a refusal into a
 * box plus memo lines built from RefusalText, RefusalDetail and WavetableReason. Otherwise they
 * replace pictures in the editor and call PicturesChanged once at the end.
 */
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
#include "words/tr.h"

using words::Format;
using words::Tr;

namespace commands {

namespace {

// Filters and texts kept as constants are translated where they are shown.
const ui::FileFilter kPngFilter{N_("PNG画像 (*.png)"), "*.png"};
const ui::FileFilter kWaveFilter{N_("Wave files (*.wav)"), "*.wav"};
const ui::FileFilter kWavetableFilter{N_("ウェーブテーブル (*.wav *.wt)"), "*.wav *.wt"};

// Only the description is translated; the pattern goes to the dialog as written.
ui::FileFilter Shown(const ui::FileFilter& filter) {
  return {Tr(filter.description.c_str()), filter.pattern};
}

constexpr char kWavetableRefused[] = N_("このウェーブテーブルは読み込めません。");
constexpr char kAcceptedWavetables[] =
    N_("読み込めるのは、8・16・24・32ビットPCMか32ビット浮動小数点のWAVファイルと、.wt "
       "ファイルです。");

constexpr char kAcceptedImages[] =
    N_("読み込めるのは、10枚のイメージを縦に並べた 510 × 2400 ピクセルのPNG画像か、"
       "選択中のイメージ1枚分の 510 × 240 ピクセルのPNG画像です。");

// The refusal's first line: WrongSize and NotPng have their own texts, and every other fault
// shares the general one.
std::string RefusalText(const wavefile::FileError& error) {
  switch (error.fault) {
    case wavefile::Fault::WrongSize:
      return Tr("この大きさの画像は読み込めません。");
    case wavefile::Fault::NotPng:
      return Tr("PNG画像として読み込めないファイルです。");
    default:
      return Tr("ファイルを読み込めませんでした。");
  }
}

// Regular and Other fall through to the general word for a special file.
std::string KindName(wavefile::FileKind kind) {
  switch (kind) {
    case wavefile::FileKind::Directory:
      return Tr("フォルダ");
    case wavefile::FileKind::NamedPipe:
      return Tr("名前付きパイプ");
    case wavefile::FileKind::Device:
      return Tr("デバイス");
    case wavefile::FileKind::Socket:
      return Tr("ソケット");
    case wavefile::FileKind::Regular:
    case wavefile::FileKind::Other:
      break;
  }
  return Tr("特殊なファイル");
}

// The refusal's second line: which file, and what was found wrong with it.
std::string RefusalDetail(const wavefile::FileError& error) {
  const char* path = error.path.c_str();
  const char* chunk = error.chunk.c_str();
  switch (error.fault) {
    case wavefile::Fault::CannotOpen:
      // A system error means the open call itself failed. Without one, the refusal is about the
      // kind of file found at the path.
      if (error.systemError != 0) {
        return Format(Tr("%s を開けません（%s）。"), path, SystemReason(error.systemError).c_str());
      }
      return Format(Tr("%s は%sで、通常のファイルではありません。"), path,
                    KindName(error.kind).c_str());
    case wavefile::Fault::ReadFailed:
      return Format(Tr("%s の読み込み中にエラーが発生しました（%s）。"), path,
                    SystemReason(error.systemError).c_str());
    case wavefile::Fault::WrongSize:
      return Format(Tr("%s は %d × %d ピクセルの画像です。"), path, error.width, error.height);
    case wavefile::Fault::OutOfMemory:
      return Format(Tr("%s を読み込むためのメモリが足りません。"), path);
    case wavefile::Fault::NotPng:
      switch (error.image) {
        case wavefile::ImageFault::Empty:
          return Format(Tr("%s は空のファイルです。"), path);
        case wavefile::ImageFault::NoSignature:
          return Format(Tr("%s はPNG画像ではありません（先頭にPNGの印がありません）。"), path);
        case wavefile::ImageFault::ChunkPastEnd:
          return Format(Tr("%s のチャンク「%s」は、ファイルの終わりを越える長さになっています。"),
                        path, chunk);
        case wavefile::ImageFault::ChunkTooLong:
          return Format(Tr("%s のチャンク「%s」は、PNGにあり得ない長さになっています。"), path,
                        chunk);
        case wavefile::ImageFault::Damaged:
          // A damaged file names the chunk when the reader reported one, and otherwise blames the
          // image data as a whole.
          if (!error.chunk.empty())
            return Format(Tr("%s のチャンク「%s」が壊れています。"), path, chunk);
          return Format(Tr("%s の画像データが壊れています。"), path);
        // None, and any fault not listed, fall through to the general line after the switch.
        case wavefile::ImageFault::None:
          break;
      }
      break;
    default:
      break;
  }
  return Format(Tr("%s を読み込めませんでした。"), path);
}

// Why a wavetable was refused, in the user's words.
std::string WavetableReason(const wavetablefile::Wavetable& table) {
  // The one number that some refusals quote: a frame size, a frame count or a byte count,
  // depending on the refusal.
  const unsigned long long n = table.detail;
  switch (table.refusal) {
    case wavetablefile::Refusal::NotWavetable:
      return Tr("WAVファイルでも .wt ファイルでもありません。");
    case wavetablefile::Refusal::UnsupportedSamples:
      return Tr("読み込めない形式のサンプルです。");
    case wavetablefile::Refusal::MarkerZero:
      return Tr("clm チャンクのフレームの大きさが 0 です。");
    case wavetablefile::Refusal::MarkerTooLarge:
      return Format(
          Tr("clm チャンクのフレームの大きさ（%llu サンプル）がファイルの長さを超えています。"), n);
    case wavetablefile::Refusal::MarkerNotNumber:
      return Tr("clm チャンクのフレームの大きさが数ではありません。");
    case wavetablefile::Refusal::NoSamples:
      return Tr("サンプルがひとつもありません。");
    case wavetablefile::Refusal::FrameDoesNotDivide:
      return Format(Tr("%llu サンプルずつのフレームでは、サンプルの数が割り切れません。"), n);
    case wavetablefile::Refusal::CountsDisagree:
      return Tr(".wt のヘッダーにあるフレームの大きさと数が、データの長さと合いません。");
    case wavetablefile::Refusal::DeclaredBeyondFile:
      return Format(Tr("%llu バイトとあるチャンクが、ファイルの終わりを越えています。"), n);
    case wavetablefile::Refusal::TooManyFrames:
      return Format(Tr("フレームが %llu 個あり、読み込める 4096 個を超えています。"), n);
    case wavetablefile::Refusal::TooLarge:
      return Format(Tr("サンプルが %llu バイトあり、読み込める 64 MiB を超えています。"), n);
    case wavetablefile::Refusal::None:
      break;
  }
  return "";
}

}  // namespace

void PictureFiles::ExportPictures() {
  const ui::SaveDialogResult answer =
      services_.files.AskSave({Shown(kPngFilter), "png", lastPictureName_});
  // The name is kept whether or not the dialog was confirmed, so the next export dialog suggests
  // it.
  lastPictureName_ = answer.name;
  if (answer.confirmed) ExportPicturesTo(answer.name);
}

void PictureFiles::ImportPictures() {
  // A cancelled dialog gives no path, and nothing is read.
  if (const auto path = services_.files.AskOpen({Shown(kPngFilter), "png", ""})) {
    ImportPicturesFrom(*path);
  }
}

void PictureFiles::ExportWavetable() {
  const ui::SaveDialogResult answer =
      services_.files.AskSave({Shown(kWaveFilter), "wav", lastWavetableName_});
  lastWavetableName_ = answer.name;
  if (answer.confirmed) ExportWavetableTo(answer.name);
}

void PictureFiles::ImportWavetable() {
  if (const auto path = services_.files.AskOpen({Shown(kWavetableFilter), "wav", ""})) {
    ImportWavetableFrom(*path);
  }
}

void PictureFiles::ExportPicturesTo(const std::string& path) {
  log_.Add(Tr("画像出力中..."));
  const wavefile::Result<void> written =
      picturefile::WriteStrip(path, editor_.Pictures(), kSegmentStrip);
  if (!written) {
    ReportWriteFailure(Tr("画像を書き出せませんでした。書き出し先のファイルは元のままです。"),
                       written.error().Text());
    return;
  }
  log_.Add(Tr("完了！"));
  log_.Add(Format(Tr("出力ファイル：%s"), path.c_str()));
}

void PictureFiles::ImportPicturesFrom(const std::string& path) {
  log_.Add(Tr("画像読み込み中..."));
  // The reader is given the strip shape, so it can accept either a whole strip or one picture's
  // size.
  const wavefile::Result<gdi::RgbaImage> read = picturefile::ReadPictureImage(path, kSegmentStrip);
  if (!read) {
    // Same layout as ReportReadRefusal, but the text adds the accepted-image sizes under the
    // refusal's first line.
    const std::string text = RefusalText(read.error()) + "\r\n" + Tr(kAcceptedImages);
    const std::string detail = RefusalDetail(read.error());
    services_.boxes.Show(text + "\r\n\r\n" + detail, window_.Caption(), ui::MB_ICONEXCLAMATION);
    log_.Add(text);
    log_.Add(detail + "\r\n");
    return;
  }
  const gdi::RgbaImage& image = read.value();
  // An image that is not a strip is taken as one picture. Example: with segment 3 selected, a
  // single image gives first 3 and count 1, so only picture 3 is replaced.
  const bool strip = kSegmentStrip.IsStrip(image.width, image.height);
  const int first = strip ? 0 : editor_.SelectedSegment();
  const int count = strip ? kSegmentCount : 1;
  gdi::Picture picture(kCanvasWidth, kCanvasHeight);
  for (int i = 0; i < count; ++i) {
    gdi::Canvas canvas(picture);
    // Picture i starts at row i * kCanvasHeight of the strip; for a single image i is always 0, so
    // reading starts at row 0.
    render::RebuildFromImage(canvas, image, i * kCanvasHeight, app_.CanvasLeftMargin,
                             app_.CanvasTopMargin, app_.SampleRate);
    editor_.ReplacePicture(first + i, picture);
  }
  // Called once, after all replacements, rather than once per picture.
  editor_.PicturesChanged();
  log_.Add(Tr("完了！"));
  log_.Add(Format(Tr("入力ファイル：%s"), path.c_str()));
}

void PictureFiles::ExportWavetableTo(const std::string& path) {
  log_.Add(Tr("ウェーブテーブル出力中..."));
  std::vector<std::int16_t> samples;
  // Ten frames of kWavetableFrameSize samples each, written end to end in picture order.
  samples.reserve(kSegmentCount * synth::kWavetableFrameSize);
  // A missing picture still gives a silent frame, so frame k always comes from picture k.
  for (const synth::WavetableFrame& frame : PictureFrames(editor_.Pictures(), app_.SampleRate)) {
    samples.insert(samples.end(), frame.begin(), frame.end());
  }
  const wavefile::Result<void> written =
      wavefile::WriteWavetableFile(path, samples, synth::kWavetableFrameSize);
  if (!written) {
    ReportWriteFailure(
        Tr("ウェーブテーブルを書き出せませんでした。書き出し先のファイルは元のままです。"),
        written.error().Text());
    return;
  }
  log_.Add(Tr("完了！"));
  log_.Add(Format(Tr("出力ファイル：%s"), path.c_str()));
}

void PictureFiles::ImportWavetableFrom(const std::string& path) {
  log_.Add(Tr("ウェーブテーブル読み込み中..."));
  // Two layers of refusal: a file that cannot be read at all is described by RefusalDetail, and
  // readable content that is refused by WavetableReason.
  const wavefile::Result<wavetablefile::Wavetable> read = wavetablefile::ReadWavetableFile(path);
  if (!read) {
    ReportReadRefusal(Tr("ファイルを読み込めませんでした。"), RefusalDetail(read.error()));
    return;
  }
  wavetablefile::Wavetable table = read.value();
  // The reader could not settle the frame size from the file. The user picks one of the sizes in
  // choices, or the whole file as a single cycle.
  if (table.ask) {
    // The sizes that divide the file, or the whole file as one cycle.
    const std::size_t length = table.samples.size();
    std::vector<std::string> labels;
    // One label per choice, in order; the last label, added after them, stands for the whole file.
    for (const int size : table.choices) labels.push_back(Format(Tr("%d サンプル"), size));
    labels.push_back(Tr("全体で1周期"));
    const std::string text = std::string(Tr("1フレームのサンプル数が分かりません。")) + "\r\n" +
                             Format(Tr("%s は %zu サンプルです。"), path.c_str(), length) + "\r\n" +
                             Tr("割り切れる大きさを選ぶか、全体を1周期として読み込んでください。");
    const std::optional<int> chosen = services_.choices.Choose(text, window_.Caption(), labels);
    // A cancelled question changes nothing and only notes it in the memo.
    if (!chosen) {
      log_.Add(Tr("読み込みを取りやめました。"));
      return;
    }
    const auto index = static_cast<std::size_t>(*chosen);
    // An index past the choices is the last label. Example: choices {256, 512} and answer 2 give
    // size = length, one frame holding every sample.
    const int size = index < table.choices.size() ? table.choices[index] : static_cast<int>(length);
    table = wavetablefile::WithFrameSize(std::move(table), size);
  }
  // Also catches a table that WithFrameSize refused after the choice.
  if (!table.ok()) {
    ReportReadRefusal(std::string(Tr(kWavetableRefused)) + "\r\n" + Tr(kAcceptedWavetables),
                      Format(Tr("%s：%s"), path.c_str(), WavetableReason(table).c_str()));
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
  // DrawTable receives the selected index so that it can draw a single cycle into that picture
  // alone.
  wavetablefile::DrawTable(table, targets, selected, kSegmentGeometry, app_.SampleRate);
  for (int k = 0; k < kSegmentCount; ++k) {
    // A table of several frames replaces all ten pictures. A single cycle replaces only the
    // selected one, and the other copies are discarded.
    if (table.FrameCount() > 1 || k == selected) {
      editor_.ReplacePicture(k, pictures[static_cast<std::size_t>(k)]);
    }
  }
  editor_.PicturesChanged();
  log_.Add(Tr("完了！"));
  log_.Add(Format(Tr("入力ファイル：%s"), path.c_str()));
}

// The box shows the text, a blank line and the detail. The memo gets the text, then the detail
// followed by an empty line.
void PictureFiles::ReportReadRefusal(const std::string& text, const std::string& detail) {
  services_.boxes.Show(text + "\r\n\r\n" + detail, window_.Caption(), ui::MB_ICONEXCLAMATION);
  log_.Add(text);
  log_.Add(detail + "\r\n");
}

// The same layout as ReportReadRefusal, with the writer's error text as the detail.
void PictureFiles::ReportWriteFailure(const std::string& text, const std::string& reason) {
  services_.boxes.Show(text + "\r\n\r\n" + reason, window_.Caption(), ui::MB_ICONEXCLAMATION);
  log_.Add(text);
  log_.Add(reason + "\r\n");
}

}  // namespace commands
