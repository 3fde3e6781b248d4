/*
 * Builds one editor window. The constructor creates the shared controls and places them at fixed
 * bounds, with the per-window values taken from EditorLayout. It gives the controls that have no
 * caption accessible names and routes each event through the form's one-line handlers into the
 * SegmentEditor it owns. The editor is declared last, so it is built after every control it takes
 * a reference to. The popup menu gets no items here; each derived window adds its own.
 */
#include "editor/editor_form.h"

#include "words/tr.h"

using words::Tr;

EditorForm::EditorForm(AppState& appState, ui::MessageBoxService& boxService, std::string name,
                       std::string caption, int clientWidth, int clientHeight,
                       const EditorLayout& layout, std::int32_t& selectedSegment)
    : ui::Form(std::move(name), std::move(caption), clientWidth, clientHeight),
      app(appState),
      boxes(boxService),
      Image1(this, "Image1"),
      Label1(this, "Label1"),
      Label2(this, "Label2"),
      Image2(this, "Image2"),
      Shape1(this, "Shape1"),
      Image3(this, "Image3"),
      Button1(this, "Button1"),
      StatusBar1(this, "StatusBar1", layout.statusPanels),
      ScrollBox1(this, "ScrollBox1"),
      RadioGroup3(this, "RadioGroup3", {"Paint", "Erase", "Copy"}, 3, 0),
      RadioGroup4(this, "RadioGroup4", {"1", "2", "3", "4"}, 4, 0),
      CopyItem(layout.copyItemName, Tr("コピー")),
      PasteItem(layout.pasteItemName, Tr("貼り付け")),
      PictureFilesSeparator("PictureFilesSeparator", "-", true),
      ExportPicturesItem("ExportPicturesItem", Tr("画像の書き出し...")),
      ImportPicturesItem("ImportPicturesItem", Tr("画像の読み込み...")),
      ExportWavetableItem("ExportWavetableItem", Tr("ウェーブテーブルの書き出し...")),
      ImportWavetableItem("ImportWavetableItem", Tr("ウェーブテーブルの読み込み...")),
      KeyboardSeparator("KeyboardSeparator", "-", true),
      KeyboardItem("KeyboardItem", Tr("鍵盤で演奏...")),
      editor(appState,
             {*this, boxService, Image1, Label1, Label2, Shape1, Image3, StatusBar1, ScrollBox1,
              RadioGroup3, RadioGroup4, CopyItem, PasteItem},
             selectedSegment) {
  // These are fixed pixel bounds; InitCanvas later resizes Image1 to the width the sampling rate
  // needs, keeping this left and top.
  Image1.SetBounds(0, 0, 510, 240);
  Label1.SetBounds(28, 240, 37, 12);
  Label1.SetCaption("0 msec");
  Label2.SetBounds(510, 240, 49, 12);
  Label2.SetCaption("100 msec");
  Image2.SetBounds(0, 304, 465, 100);
  // Image2 gets a picture the size of its bounds here, while Image1's picture is made by
  // InitCanvas.
  Image2.NewPicture(465, 100);
  Shape1.SetBounds(520, 264, 25, 25);
  Shape1.Hide();
  // The floating paste image sits where the layout says and stays hidden until a paste shows it.
  Image3.SetBounds(layout.floatingLeft, layout.floatingTop, 25, 25);
  Image3.Hide();
  Button1.SetBounds(8, 264, 75, 25);
  Button1.SetCaption(Tr("消去"));
  StatusBar1.SetBounds(0, layout.statusBarTop, 742, 19);
  ScrollBox1.SetBounds(528, 0, 201, 217);
  // What a screen reader calls the controls that have no caption; the thumbnails are named by
  // the editor, the chosen one marked.
  Image1.SetAccessibleName(Tr("キャンバス"));
  Image1.SetRole(ui::AccessibleRole::Canvas);
  Image2.SetAccessibleName(GeneratedViewName());
  Image2.SetRole(ui::AccessibleRole::Picture);
  Image3.SetAccessibleName(PasteItem.Caption());
  Image3.SetRole(ui::AccessibleRole::Picture);
  ScrollBox1.SetAccessibleName(Tr("イメージ一覧"));
  // Returns null for a selection outside 0..kSegmentCount-1. It also returns null while the
  // thumbnails are released, since the array then holds empty pointers.
  ScrollBox1.ChosenChild = [this]() -> const ui::Image* {
    const std::int32_t chosen = editor.SelectedSegment();
    if (chosen < 0 || chosen >= kSegmentCount) return nullptr;
    return editor.SegmentThumbnails[static_cast<std::size_t>(chosen)].get();
  };
  StatusBar1.SetAccessibleName(Tr("ステータスバー"));
  RadioGroup3.SetBounds(568, 224, layout.modeGroupWidth, 33);
  RadioGroup3.SetCaption(Tr("モード"));
  RadioGroup4.SetBounds(568, 264, layout.modeGroupWidth, 33);
  RadioGroup4.SetCaption(Tr("ペンサイズ"));
  // Paste starts disabled; Copy enables it once a region with a nonzero extent has been taken.
  PasteItem.SetEnabled(false);

  // The frame starts empty and hidden.
  Shape1.SetBounds(Shape1.Left(), Shape1.Top(), 0, 0);
  Shape1.Hide();

  // Each lambda calls the form's handler, which delegates to the editor; the thumbnails' clicks
  // are wired by InitCanvas to the same Image1Click, which tells a thumbnail from the canvas by
  // its sender.
  OnMouseMove = [this](int x, int y) { FormMouseMove(x, y); };
  Image1.OnClick = [this](ui::Image& sender) { Image1Click(sender); };
  Image1.OnMouseDown = [this](ui::MouseButton b, int x, int y) { Image1MouseDown(b, x, y); };
  Image1.OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1.OnMouseUp = [this](ui::MouseButton b, int x, int y) { Image1MouseUp(b, x, y); };
  Image2.OnMouseMove = [this](int x, int y) { Image2MouseMove(x, y); };
  Image3.OnMouseDown = [this](ui::MouseButton b, int x, int y) { Image3MouseDown(b, x, y); };
  Image3.OnMouseMove = [this](int x, int y) { Image3MouseMove(x, y); };
  Image3.OnMouseUp = [this](ui::MouseButton b, int x, int y) { Image3MouseUp(b, x, y); };
  Button1.OnClick = [this] { Button1Click(); };
  RadioGroup3.OnClick = [this] { RadioGroup3Click(); };
  PopupMenu1.OnPopup = [this] { PopupMenu1Popup(); };
  CopyItem.OnClick = [this] { CopyClick(); };
  PasteItem.OnClick = [this] { PasteClick(); };
  // Right-clicking the form opens PopupMenu1, whose items each window adds itself.
  ContextMenu = &PopupMenu1;
  // Tabbing reaches only the button, the thumbnail box and the two groups; the images, labels and
  // status bar are left out.
  TabOrder = {&Button1, &ScrollBox1, &RadioGroup3, &RadioGroup4};
  AddMenuShortcut(CopyItem, "Ctrl+C");
  AddMenuShortcut(PasteItem, "Ctrl+V");
  // Only the shortcut is registered here; KeyboardItem's OnClick is not set in this constructor.
  AddMenuShortcut(KeyboardItem, "Ctrl+K");
}

// One source for the view's accessible name and its status text, so the two match; the
// right-channel window appends " Rch" to the accessible name only.
std::string GeneratedViewName() {
  return Tr("生成波形");
}

// The coordinates are ignored. Panel 0 keeps this name until FormMouseMove or a canvas move
// overwrites it.
void EditorForm::Image2MouseMove(int, int) {
  StatusBar1.SetPanelText(0, GeneratedViewName());
}
