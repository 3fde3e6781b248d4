// The segment editor of one window: the canvas picture, the ten segment thumbnails, the pen and
// eraser, the selection frame and the floating paste image. Both windows own one, and each works
// on its own window's controls; copy and paste reach the other window's editor.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "state/app_state.h"

constexpr int kThumbnailGap = 10;

// A thumbnail shows the whole picture scaled by 0.35, truncated: 510 x 240 gives 178 x 83
// (240 x 0.35 lies just below 84 when taken at extended precision).
int ThumbnailExtent(int pictureExtent);

// The controls of a window that its editor works on.
struct EditorControls {
  const ui::Form& window;  // its caption titles the clear question
  ui::MessageBoxService& boxes;
  ui::Image& canvas;              // Image1
  ui::Label& startLabel;          // Label1: the segment's start time
  ui::Label& endLabel;            // Label2: its end time, under the segment-end marker
  ui::Shape& frame;               // Shape1: the selection, or the frame of a pending paste
  ui::Image& floating;            // Image3: the floating paste image
  ui::StatusBar& status;          // panel 0: pointer or segment; panel 1: the state of an action
  ui::ScrollBox& thumbnails;      // ScrollBox1
  const ui::RadioGroup& mode;     // RadioGroup3: "Paint", "Erase", "Copy"
  const ui::RadioGroup& penSize;  // RadioGroup4
  ui::MenuItem& copyItem;
  ui::MenuItem& pasteItem;
};

class SegmentEditor {
 public:
  SegmentEditor(AppState& app, const EditorControls& controls, std::int32_t& selectedSegment);
  ~SegmentEditor();
  SegmentEditor(const SegmentEditor&) = delete;
  SegmentEditor& operator=(const SegmentEditor&) = delete;

  // The other window's editor, which copy and paste reach too.
  void SetPartner(SegmentEditor& partner) { partner_ = &partner; }
  // Milliseconds per tenth of a segment for the time labels: 10 in the "100 msec" interval, 1 in
  // the "10 msec" interval; the main window's interval setting decides for both windows.
  void SetTimeLabelFactor(std::function<int()> factor) { timeLabelFactor_ = std::move(factor); }

  // A blank canvas and ten blank thumbnails drawn for the current sampling rate.
  void InitCanvas();
  void ReleaseThumbnails();
  // The blank segment (background, axes, marker, limit lines, scale texts) on the canvas; moves
  // Label2 under the marker.
  void DrawBlankSegment();

  void Image1Click(ui::Image& sender);
  void Button1Click();
  void FormMouseMove(int x, int y);
  void Image1MouseDown(ui::MouseButton b, int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp(ui::MouseButton b, int x, int y);
  void RadioGroup3Click();
  void PopupMenu1Popup();
  void Copy();
  void Paste();
  void Image3MouseDown(ui::MouseButton b, int x, int y);
  void Image3MouseMove(int x, int y);
  void Image3MouseUp(ui::MouseButton b, int x, int y);

  // Label1 / Label2 from the selected segment and the time-label factor.
  void SetTimeLabels();
  // Stamps a pending paste into the canvas and leaves the frame idle.
  void CommitPaste();

  std::int32_t& SelectedSegment() { return selected_; }
  // The canvas control, whose picture is the selected segment's working copy.
  ui::Image& Canvas() { return controls_.canvas; }
  const ui::Image& Canvas() const { return controls_.canvas; }
  // The stored pictures in segment order; none while the thumbnails are released.
  std::array<const gdi::Picture*, kSegmentCount> Pictures() const;
  // Puts `picture` in place of stored picture k, and on the canvas when k is selected: what an
  // imported image does. A pending paste is stamped into the picture it was meant for first.
  void ReplacePicture(int k, const gdi::Picture& picture);
  // Repaints the thumbnail list.
  void RepaintThumbnails() { controls_.thumbnails.Repaint(); }
  void ScrollThumbnailsToTop() { controls_.thumbnails.SetVertScrollPosition(0); }

  // Thumbnail i holds segment picture i; null only between ReleaseThumbnails and InitCanvas.
  std::array<std::unique_ptr<ui::Image>, kSegmentCount> SegmentThumbnails;

  bool PenDown = false;
  gdi::Point DragOrigin;
  bool PasteDrag = false;
  // The press on the canvas drew or committed a paste: its release changes the stored picture.
  bool PressChanges = false;

  // Runs when Copy mode is chosen (the main window logs its guidance lines).
  std::function<void()> OnCopyModeChosen;
  // Runs when the stored pictures have changed: a stroke or a committed paste at the release, an
  // erase, and what the commands change (an import, "決定", New) when they say so here.
  std::function<void()> OnPicturesChanged;
  void PicturesChanged() {
    if (OnPicturesChanged) OnPicturesChanged();
  }

 private:
  int Mode() const;
  bool InDrawingZone(int x, int y) const;
  // The canvas into the selected segment's thumbnail.
  void StoreCanvas();
  void StampFloatingImage();
  // A copied region becomes this window's floating image.
  void TakeCopiedRegion(const gdi::Picture& region);
  void SetPasteEnabled(bool enabled) { controls_.pasteItem.SetEnabled(enabled); }
  bool PasteEnabled() const { return controls_.pasteItem.Enabled(); }
  SegmentEditor& Partner() { return partner_ != nullptr ? *partner_ : *this; }

  AppState& app_;
  EditorControls controls_;
  std::int32_t& selected_;
  SegmentEditor* partner_ = nullptr;
  std::function<int()> timeLabelFactor_ = [] { return 10; };
  // The pictures of released thumbnails, whose memory the next ones reuse: New and "決定" make all
  // twenty anew, and memory freed and taken again may come back from the kernel as fresh
  // pages, a fault every 4 KiB (with a large file open, twice the time of "決定").
  std::vector<gdi::Picture> sparePictures_;
};

// Both windows' thumbnail lists back at the top and ten blank pictures in each, drawn for the
// current sampling rate: what New and loading a second start from.
void RebuildPictures(SegmentEditor& main, SegmentEditor& right);
