/*
 * Implements the per-window segment editor. The canvas holds a working copy of the selected
 * segment, and each of the ten thumbnails stores one segment's picture. StoreCanvas copies edits
 * back into the selected thumbnail on mouse-up, clear, selection change and replace; selecting a
 * thumbnail loads its picture onto the canvas. In Copy mode the frame shape is dragged over a
 * region, Copy hands it to the shared clipboard image and both windows' floating images, and Paste
 * shows the floating image until CommitPaste stamps it in. Partner() falls back to this editor
 * when none is set.
 */
#include "editor/segment_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/blank_segment.h"
#include "words/tr.h"

using words::Format;
using words::Tr;

namespace {

// Thumbnail tags are offset so Image1Click can map a sender back to its index: tag 103 is segment
// 3.
constexpr int kThumbnailTagBase = 100;
constexpr int kModePaint = 0;
constexpr int kModeCopy = 2;
// Indexed by RadioGroup4: items "1".."4" give widths 1, 2, 4 and 8.
constexpr int kPenWidths[] = {1, 2, 4, 8};

std::string SegmentName(int index) {
  // Names are one-based: index 0 is shown as "イメージ1".
  return Format(Tr("イメージ%d"), index + 1);
}

}  // namespace

int ThumbnailExtent(int pictureExtent) {
  return static_cast<int>(static_cast<long double>(pictureExtent) * static_cast<long double>(0.35));
}

SegmentEditor::SegmentEditor(AppState& app, const EditorControls& controls,
                             std::int32_t& selectedSegment)
    : app_(app), controls_(controls), selected_(selectedSegment) {}

SegmentEditor::~SegmentEditor() {
  ReleaseThumbnails();
}

void SegmentEditor::InitCanvas() {
  ui::Image& canvas = controls_.canvas;
  // The width follows the left margin, so the picture and the thumbnails change size with it.
  const int width = app_.CanvasLeftMargin + kSoundColumns;
  canvas.NewPicture(width, kCanvasHeight);
  canvas.SetBounds(canvas.Left(), canvas.Top(), width, kCanvasHeight);
  // The blank segment is drawn before the thumbnails are made, because each one copies the canvas
  // picture and so starts blank.
  DrawBlankSegment();

  const int thumbWidth = ThumbnailExtent(width);
  const int thumbHeight = ThumbnailExtent(kCanvasHeight);
  std::vector<ui::Image*> children;
  for (int i = 0; i < kSegmentCount; ++i) {
    // A thumbnail has no parent here; the scroll box gets raw pointers through SetChildren, while
    // the unique_ptrs in SegmentThumbnails keep ownership.
    auto thumb = std::make_unique<ui::Image>(nullptr, "SegmentThumbnail" + std::to_string(i));
    thumb->SetTag(kThumbnailTagBase + i);
    thumb->SetHint(SegmentName(i));
    thumb->SetAccessibleName(SegmentName(i));
    // Stacked at i * (height + gap): with 83-high thumbnails and gap 10, thumbnail 2 has its top
    // at 186.
    thumb->SetBounds(0, i * thumbHeight + kThumbnailGap * i, thumbWidth, thumbHeight);
    thumb->Stretch = true;
    // Takes back a picture kept by ReleaseThumbnails so its memory is reused; AssignPicture then
    // overwrites its contents with the canvas.
    if (!sparePictures_.empty()) {
      thumb->Picture() = std::move(sparePictures_.back());
      sparePictures_.pop_back();
    }
    thumb->AssignPicture(canvas.Picture());
    thumb->OnClick = [this](ui::Image& sender) { Image1Click(sender); };
    children.push_back(thumb.get());
    SegmentThumbnails[static_cast<std::size_t>(i)] = std::move(thumb);
  }
  controls_.thumbnails.SetChildren(std::move(children));
  controls_.thumbnails.Repaint();
}

void SegmentEditor::ReleaseThumbnails() {
  // The box drops its pointers before the thumbnails they point at are destroyed.
  controls_.thumbnails.SetChildren({});
  for (auto& thumb : SegmentThumbnails) {
    if (thumb) sparePictures_.push_back(std::move(thumb->Picture()));
    thumb.reset();
  }
}

void SegmentEditor::DrawBlankSegment() {
  ui::Image& image = controls_.canvas;
  render::DrawBlankSegment(image.Canvas(), app_.CanvasLeftMargin, app_.CanvasTopMargin,
                           app_.SampleRate);
  controls_.endLabel.SetLeft(render::SegmentEndColumn(app_.CanvasLeftMargin, app_.SampleRate));
  image.Repaint();
}

std::array<const gdi::Picture*, kSegmentCount> SegmentEditor::Pictures() const {
  // Value-initialized, so entries stay null while the thumbnails are released.
  std::array<const gdi::Picture*, kSegmentCount> pictures{};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (SegmentThumbnails[i]) pictures[i] = &SegmentThumbnails[i]->Picture();
  }
  return pictures;
}

void SegmentEditor::ReplacePicture(int k, const gdi::Picture& picture) {
  if (k < 0 || k >= kSegmentCount) return;
  // A pending paste is stamped and stored into the currently selected segment first, even when k
  // names another segment.
  if (controls_.floating.Visible()) {
    CommitPaste();
    StoreCanvas();
  }
  if (auto& thumb = SegmentThumbnails[static_cast<std::size_t>(k)]) {
    thumb->AssignPicture(picture);
    thumb->Repaint();
  }
  // Only the selected segment's canvas copy is replaced; for any other k the canvas keeps its
  // unsaved work.
  if (k == selected_) {
    controls_.canvas.AssignPicture(picture);
    controls_.canvas.Repaint();
  }
}

void SegmentEditor::StoreCanvas() {
  // Relies on selected_ lying within 0..kSegmentCount-1; a released thumbnail is skipped.
  if (auto& thumb = SegmentThumbnails[static_cast<std::size_t>(selected_)]) {
    thumb->AssignPicture(controls_.canvas.Picture());
  }
}

void SegmentEditor::SetTimeLabels() {
  // With segment 3 and factor 10 the labels read "300 msec" and "400 msec"; with factor 1 they
  // read "30 msec" and "40 msec".
  const int f = timeLabelFactor_();
  controls_.startLabel.SetCaption(std::to_string(selected_ * f * 10) + " msec");
  controls_.endLabel.SetCaption(std::to_string((selected_ * 10 + 10) * f) + " msec");
}

void SegmentEditor::Image1Click(ui::Image& sender) {
  // The canvas shares this handler, so its clicks are ignored; only tags in range switch segments.
  if (&sender == &controls_.canvas) return;
  const int index = sender.Tag() - kThumbnailTagBase;
  if (index < 0 || index >= kSegmentCount) return;
  // The canvas is stored before selected_ changes; otherwise its edits would be dropped, or
  // written into the new segment.
  StoreCanvas();
  selected_ = index;
  controls_.status.SetPanelText(0, SegmentName(selected_));
  controls_.canvas.AssignPicture(SegmentThumbnails[static_cast<std::size_t>(index)]->Picture());
  SetTimeLabels();
}

void SegmentEditor::Button1Click() {
  const int answer =
      controls_.boxes.Show(Tr("現在選択されているイメージを消去します。よろしいですか？"),
                           controls_.window.Caption(), ui::MB_YESNO | ui::MB_ICONHAND);
  // Only IDNO cancels.
  if (answer == ui::IDNO) return;
  // The blank is drawn on the canvas, stored into the selected thumbnail, and only then reported.
  DrawBlankSegment();
  StoreCanvas();
  controls_.status.SetPanelText(1, "OK");
  PicturesChanged();
}

void SegmentEditor::FormMouseMove(int, int) {
  controls_.status.SetPanelText(0, SegmentName(selected_));
  controls_.status.SetPanelText(1, "");
}

int SegmentEditor::Mode() const {
  // The radio index: 0 Paint, 1 Erase, 2 Copy.
  return controls_.mode.ItemIndex();
}

bool SegmentEditor::InDrawingZone(int x, int y) const {
  return render::DrawingZone(app_.CanvasLeftMargin, app_.CanvasTopMargin, controls_.canvas.Height(),
                             app_.SampleRate)
      .Contains(x, y);
}

void SegmentEditor::Image1MouseDown(ui::MouseButton b, int x, int y) {
  // A press while a paste is pending commits it and marks the press, so the release stores and
  // reports it even when the press lies outside the area below.
  if (controls_.floating.Visible()) {
    CommitPaste();
    PressChanges = true;
  }
  // The press area is fixed; the right-hand end of the zone is not tested here.
  if (x < 30 || y < 20 || y > 220) return;

  gdi::Canvas& canvas = controls_.canvas.Canvas();
  // Erase draws in the background colour; Copy sets the same pen but never draws.
  canvas.pen.color = Mode() == kModePaint ? gdi::kBlack : gdi::kInfoBackground;
  // The clamp keeps an unset group (-1) at width 1 and keeps the index inside the table.
  const int size = std::clamp(controls_.penSize.ItemIndex(), 0, 3);
  canvas.pen.width = kPenWidths[size];
  canvas.pen.style = gdi::PenStyle::Solid;
  // Sets the stroke's start point; Image1MouseMove continues it with LineTo.
  canvas.MoveTo(x, y);

  const bool left = b == ui::MouseButton::Left;
  // A left press in Copy mode starts a zero-size frame anchored at the press point.
  if (Mode() == kModeCopy && left) {
    controls_.frame.SetBounds(x, y, 0, 0);
    DragOrigin = {x, y};
    controls_.frame.Show();
  }
  if (left) PenDown = true;
  // Selecting in Copy mode leaves the picture alone, so it marks no change; a right press neither
  // draws nor marks one.
  if (left && Mode() != kModeCopy) PressChanges = true;
}

void SegmentEditor::Image1MouseMove(int x, int y) {
  // The readout is taken from the left margin and the vertical middle, with up positive: with
  // height 240, y 100 reads as 20.
  const int mid = controls_.canvas.Height() / 2;
  char readout[64];
  std::snprintf(readout, sizeof readout, Tr("カーソル位置 : (%d,%d)"), x - app_.CanvasLeftMargin,
                mid - y);
  controls_.status.SetPanelText(0, readout);
  const bool inside = InDrawingZone(x, y);
  if (!inside) {
    controls_.status.SetPanelText(0, Tr("NGゾーン"));
    controls_.status.SetPanelText(1, Tr("そこはあかんで！"));
  } else {
    controls_.status.SetPanelText(1, SegmentName(selected_));
  }
  // Moves outside the zone draw nothing and leave the pen's position at the last point inside, so
  // the next move inside joins a line from there.
  if (!PenDown || !inside) return;
  if (Mode() != kModeCopy) controls_.canvas.Canvas().LineTo(x, y);
  controls_.canvas.Repaint();
  if (Mode() == kModeCopy) {
    // The frame is normalized: origin (50,60) and pointer (20,100) give left 20, top 60, size 30 x
    // 40.
    controls_.frame.SetBounds(std::min(DragOrigin.x, x), std::min(DragOrigin.y, y),
                              std::abs(x - DragOrigin.x), std::abs(y - DragOrigin.y));
  }
}

void SegmentEditor::Image1MouseUp(ui::MouseButton, int, int) {
  // Every release stores the canvas; a change is reported only when the press drew or committed a
  // paste.
  PenDown = false;
  StoreCanvas();
  if (PressChanges) {
    PressChanges = false;
    PicturesChanged();
  }
}

void SegmentEditor::RadioGroup3Click() {
  // Choosing Copy only runs the callback; any other mode hides the frame and zeroes its size,
  // dropping a selection.
  if (Mode() == kModeCopy) {
    if (OnCopyModeChosen) OnCopyModeChosen();
    return;
  }
  controls_.frame.Hide();
  controls_.frame.SetBounds(controls_.frame.Left(), controls_.frame.Top(), 0, 0);
}

void SegmentEditor::PopupMenu1Popup() {
  // Copy is enabled, and paste too if the partner's paste is enabled; outside Copy mode both are
  // disabled. In Copy mode paste is never turned off here.
  controls_.copyItem.SetEnabled(true);
  if (Partner().PasteEnabled()) SetPasteEnabled(true);
  if (Mode() != kModeCopy) {
    controls_.copyItem.SetEnabled(false);
    SetPasteEnabled(false);
  }
}

void SegmentEditor::Copy() {
  const ui::Shape& frame = controls_.frame;
  const int w = frame.Width();
  const int h = frame.Height();
  // The region is the canvas under the frame's rectangle; an empty frame gives a 0 x 0 picture.
  gdi::Picture region(w, h);
  gdi::Canvas(region).CopyRect(0, 0, controls_.canvas.Picture(), frame.Left(), frame.Top(), w, h);

  ui::Image& clipboard = *app_.ClipboardImage;
  clipboard.SetBounds(clipboard.Left(), clipboard.Top(), w, h);
  clipboard.AssignPicture(region);
  // Both windows' floating images receive the region, so either window can paste it.
  TakeCopiedRegion(region);
  Partner().TakeCopiedRegion(region);
  // Paste is enabled unless both extents are zero.
  const bool any = w != 0 || h != 0;
  SetPasteEnabled(any);
  Partner().SetPasteEnabled(any);
}

void SegmentEditor::TakeCopiedRegion(const gdi::Picture& region) {
  ui::Image& floating = controls_.floating;
  floating.SetBounds(floating.Left(), floating.Top(), region.Width(), region.Height());
  floating.AssignPicture(region);
}

void SegmentEditor::StampFloatingImage() {
  const ui::Image& floating = controls_.floating;
  controls_.canvas.Canvas().CopyRect(floating.Left(), floating.Top(), floating.Picture(), 0, 0,
                                     floating.Width(), floating.Height());
}

void SegmentEditor::Paste() {
  // Pasting again while a paste is pending stamps the old image where it lies, then moves it to
  // the corner.
  if (controls_.floating.Visible()) StampFloatingImage();
  const int left = app_.CanvasLeftMargin;
  const int top = app_.CanvasTopMargin;
  // The image sits one pixel inside the canvas margins, and the frame is two pixels larger than
  // the clipboard image, so it encloses the image with a one-pixel border.
  controls_.floating.SetBounds(left + 1, top + 1, controls_.floating.Width(),
                               controls_.floating.Height());
  controls_.floating.Show();
  controls_.frame.SetBounds(left, top, app_.ClipboardImage->Width() + 2,
                            app_.ClipboardImage->Height() + 2);
  controls_.frame.Show();
  controls_.canvas.Repaint();
}

void SegmentEditor::CommitPaste() {
  // Only the canvas changes here; callers store it into the thumbnail afterwards with StoreCanvas.
  StampFloatingImage();
  controls_.floating.Hide();
  controls_.frame.SetBounds(controls_.frame.Left(), controls_.frame.Top(), 0, 0);
  controls_.frame.Hide();
  controls_.canvas.Repaint();
}

void SegmentEditor::Image3MouseDown(ui::MouseButton b, int x, int y) {
  // Only the left button starts a drag.
  if (b != ui::MouseButton::Left) return;
  PasteDrag = true;
  DragOrigin = {x, y};
}

void SegmentEditor::Image3MouseUp(ui::MouseButton, int, int) {
  PasteDrag = false;
}

// The bounds are tested on the position before the move: a move may carry the image over a
// border, and the next one snaps it back on that axis and ends the drag.
void SegmentEditor::Image3MouseMove(int x, int y) {
  if (!PasteDrag) return;
  ui::Image& floating = controls_.floating;
  ui::Shape& frame = controls_.frame;
  const int l = floating.Left();
  const int t = floating.Top();
  const int w = floating.Width();
  const int h = floating.Height();
  const int margin = app_.CanvasLeftMargin;
  const int top = app_.CanvasTopMargin;
  // The image is kept between the left margin and the segment-end column, and between the top
  // margin and the same distance above the canvas bottom.
  const int right = render::SegmentEndColumn(margin, app_.SampleRate);
  const int bottom = controls_.canvas.Height() - top;

  // Only the first bound that is broken is corrected, so one move fixes at most one axis.
  if (l < margin) {
    floating.SetLeft(margin + 1);
    frame.SetLeft(margin);
    PasteDrag = false;
  } else if (l + w >= right) {
    // With right 400 and width 50, the image is put at 349 and the frame at 348.
    floating.SetLeft(right - w - 1);
    frame.SetLeft(right - w - 2);
    PasteDrag = false;
  } else if (t < top) {
    floating.SetTop(top + 1);
    frame.SetTop(top);
    PasteDrag = false;
  } else if (t + h > bottom) {
    floating.SetTop(bottom - h - 1);
    frame.SetTop(bottom - h - 2);
    PasteDrag = false;
  } else {
    // The frame follows one pixel up and left of the image, keeping its border around it.
    floating.SetLeft(l + x - DragOrigin.x + 1);
    floating.SetTop(t + y - DragOrigin.y + 1);
    frame.SetLeft(l + x - DragOrigin.x);
    frame.SetTop(t + y - DragOrigin.y);
  }
}

// Scrolls both lists to the top, releases both editors' thumbnails, and then rebuilds each. Each
// editor reuses its own spare pictures.
void RebuildPictures(SegmentEditor& main, SegmentEditor& right) {
  main.ScrollThumbnailsToTop();
  right.ScrollThumbnailsToTop();
  main.ReleaseThumbnails();
  right.ReleaseThumbnails();
  main.InitCanvas();
  right.InitCanvas();
}
