/*
 * Builds the main window: its controls and popup menu, the command objects that do the work of
 * generating, playing, loading, saving, pictures and the instrument, and the keyboard window. It
 * wires each control's events to those objects. It also pairs this window's editor with the
 * right-channel window's and makes Ctrl+Q in all three windows close this one. It handles the
 * messages for session end, the version entry, wave-out completion and instrument wake-up.
 */
#include "app/main_form.h"

#include "words/tr.h"

using words::Format;
using words::Tr;

namespace {
const EditorLayout kMainLayout{"K6", "K7", 479, {150, 150, 300}, 161, 496, 368};
// Id of the system-menu entry appended in the constructor; WndProc matches WM_SYSCOMMAND's wParam
// against it.
constexpr unsigned kVersionCommand = 100;
}  // namespace

// Several members take earlier ones by reference: generate gets playback and views,
// settingCommands gets playback and blockLoading, and keyboard gets instrument. Each of these must
// be declared after what it receives, or it is handed an unconstructed object.
TForm1::TForm1(AppState& appState, Services& servicesIn, TForm2& right)
    : EditorForm(appState, servicesIn.boxes, "Form1", "Sonoquill", 742, 498, kMainLayout,
                 appState.SelectedSegment),
      services(servicesIn),
      Label3(this, "Label3"),
      Label4(this, "Label4"),
      Button2(this, "Button2"),
      Memo1(this, "Memo1"),
      RadioGroup1(this, "RadioGroup1", {"10 msec", "100 msec"}, 2, 1),
      Button3(this, "Button3"),
      Button4(this, "Button4"),
      RadioGroup2(this, "RadioGroup2", {Tr("モノラル"), Tr("ステレオ")}, 2, 0),
      TrackBar1(this, "TrackBar1"),
      Button5(this, "Button5"),
      K3("K3", Tr("新規作成")),
      K4("K4", Tr("開く...")),
      K5("K5", Tr("保存...")),
      N2("N2", "-", true),
      K1("K1", Tr("ボリュームコントロール")),
      K2("K2", Tr("オーディオのプロパティ")),
      N1("N1", "-", true),
      Rch1("Rch1", "Rch"),
      N3("N3", "-", true),
      dialogFolder(servicesIn.files),
      settings(RadioGroup1, RadioGroup2, TrackBar1),
      views(appState, settings, Image2, right.Image2),
      playback(appState, settings, {Button3, Memo1}, servicesIn.boxes, servicesIn.waveOut,
               servicesIn.mainWindowPoster),
      generate(appState, settings, playback, {StatusBar1, right.StatusBar1, Memo1}, editor,
               right.editor, views),
      blockLoading(appState, settings, {Label3, Memo1}, servicesIn.boxes, *this, editor,
                   right.editor, views),
      settingCommands(appState, settings, {RadioGroup1, RadioGroup2, TrackBar1, StatusBar1, Memo1},
                      servicesIn.boxes, *this, right, editor, right.editor, views, playback,
                      blockLoading),
      files(appState, settings, {RadioGroup1, RadioGroup2, TrackBar1, StatusBar1, Memo1},
            {servicesIn.boxes, dialogFolder, servicesIn.screen}, *this, blockLoading),
      pictures(appState, Memo1, {servicesIn.boxes, dialogFolder, servicesIn.choices}, *this,
               editor),
      rightPictures(appState, Memo1, {servicesIn.boxes, dialogFolder, servicesIn.choices}, right,
                    right.editor),
      instrument(appState, servicesIn.instrumentHost, editor, Memo1),
      keyboard(appState, instrument),
      right_(right) {
  // Closing this window ends the program; the other two windows reach that through their Ctrl+Q
  // commands below.
  EndsProgramWhenClosed = true;

  Label3.SetBounds(344, 440, 70, 12);
  Label3.SetCaption(Format(Tr("再生位置 %d秒"), 0));
  Label4.SetBounds(608, 456, 114, 12);
  // This fixed caption is replaced with app.VersionText at the end of the constructor.
  Label4.SetCaption("Sonoquill version 1.02");
  Button2.SetBounds(416, 264, 75, 25);
  Button2.SetCaption(Tr("生成"));
  Memo1.SetBounds(536, 304, 193, 137);
  RadioGroup1.SetBounds(248, 256, 153, 33);
  RadioGroup1.SetCaption(Tr("間隔"));
  Button3.SetBounds(8, 416, 75, 25);
  Button3.SetCaption(Tr("再生"));
  Button4.SetBounds(112, 416, 75, 25);
  Button4.SetCaption(Tr("停止"));
  RadioGroup2.SetBounds(96, 256, 145, 33);
  RadioGroup2.SetCaption(Tr("チャンネル"));
  TrackBar1.SetBounds(264, 416, 201, 21);
  Button5.SetBounds(272, 440, 57, 25);
  Button5.SetCaption(Tr("決定"));
  // For a screen reader: the log, and the track bar by the words of the label beside it.
  Memo1.SetAccessibleName(Tr("ログ"));
  TrackBar1.SetAccessibleName(Tr("再生位置"));

  for (ui::MenuItem* item :
       {&K3, &K4, &K5, &N2, &K1, &K2, &N1, &Rch1, &N3, &K6, &K7, &PictureFilesSeparator,
        &ExportPicturesItem, &ImportPicturesItem, &ExportWavetableItem, &ImportWavetableItem,
        &KeyboardSeparator, &KeyboardItem}) {
    PopupMenu1.Add(*item);
  }

  Button2.OnClick = [this] { Button2Click(); };
  RadioGroup1.OnClick = [this] { RadioGroup1Click(); };
  RadioGroup2.OnClick = [this] { RadioGroup2Click(); };
  Button3.OnClick = [this] { Button3Click(); };
  Button4.OnClick = [this] { Button4Click(); };
  TrackBar1.OnChange = [this] { TrackBar1Change(); };
  Button5.OnClick = [this] { Button5Click(); };
  K1.OnClick = [this] { K1Click(); };
  K2.OnClick = [this] { K2Click(); };
  K3.OnClick = [this] { K3Click(); };
  K4.OnClick = [this] { K4Click(); };
  K5.OnClick = [this] { K5Click(); };
  Rch1.OnClick = [this] { Rch1Click(); };
  // Each window's picture items go to its own command object, pictures for this editor and
  // rightPictures for the right one, so an import or export acts on the window whose menu was
  // used.
  ExportPicturesItem.OnClick = [this] { pictures.ExportPictures(); };
  ImportPicturesItem.OnClick = [this] { pictures.ImportPictures(); };
  ExportWavetableItem.OnClick = [this] { pictures.ExportWavetable(); };
  ImportWavetableItem.OnClick = [this] { pictures.ImportWavetable(); };
  right.ExportPicturesItem.OnClick = [this] { rightPictures.ExportPictures(); };
  right.ImportPicturesItem.OnClick = [this] { rightPictures.ImportPictures(); };
  right.ExportWavetableItem.OnClick = [this] { rightPictures.ExportWavetable(); };
  right.ImportWavetableItem.OnClick = [this] { rightPictures.ImportWavetable(); };
  // Both windows' keyboard items open the single keyboard window built here.
  KeyboardItem.OnClick = [this] { KeyboardItemClick(); };
  right.KeyboardItem.OnClick = [this] { KeyboardItemClick(); };
  // The instrument was built on this editor, so any change to its pictures is passed on for the
  // tables to be rebuilt.
  editor.OnPicturesChanged = [this] { instrument.PicturesChanged(); };
  OnClose = [this] { FormClose(); };

  TabOrder = {&Button1, &ScrollBox1,  &Button2,   &Memo1,       &RadioGroup1, &Button3,
              &Button4, &RadioGroup2, &TrackBar1, &RadioGroup3, &RadioGroup4, &Button5};

  AddMenuShortcut(K3, "Ctrl+N");
  AddMenuShortcut(K4, "Ctrl+O");
  AddMenuShortcut(K5, "Ctrl+S");
  AddButtonShortcut(Button2, "Ctrl+G");
  AddButtonShortcut(Button3, "Ctrl+P");
  AddButtonShortcut(Button4, "Ctrl+T");
  KeyCommands.push_back({"Ctrl+Q", [this] { Close(); }});

  // The two editors work as a pair: copy and paste reach across, and this window's interval
  // setting decides both windows' time labels.
  editor.SetPartner(right.editor);
  right.editor.SetPartner(editor);
  // The factor is read through the lambda at each use, so a later change of the interval setting
  // alters both windows' labels without being set again.
  const auto labelFactor = [this] { return settings.Interval().LabelFactor(); };
  editor.SetTimeLabelFactor(labelFactor);
  right.editor.SetTimeLabelFactor(labelFactor);
  // Quitting from the right-channel window closes this one, which ends the program.
  right.KeyCommands.push_back({"Ctrl+Q", [this] { Close(); }});
  keyboard.KeyCommands.push_back({"Ctrl+Q", [this] { Close(); }});

  editor.OnCopyModeChosen = [this] {
    Memo1.Add("");
    Memo1.Add(
        Tr("キャンバス上でコピーしたい範囲をドラッグして下さい。右クリックメニューでコピーできます"
           "。"));
    Memo1.Add(
        Tr("貼り付けたイメージの確定は再度貼り付けを行うかキャンバス上をクリックする必要がありま"
           "す。"));
    Memo1.Add(std::string(Tr("なお、貼り付けを実行した後の取り消しはできません。")) + "\r\n");
  };

  // Construction proper.
  AppendSystemMenu(kVersionCommand, Tr("ﾊﾞｰｼﾞｮﾝ情報"));
  ClearBlockSamples(app);
  Label4.SetCaption(app.VersionText);
  // The clipboard image is created with no parent control and is released in FormClose.
  app.ClipboardImage = std::make_unique<ui::Image>(nullptr, "ClipboardImage");
}

void TForm1::FormCreate() {
  Memo1.Clear();
  Memo1.Add(Tr("キャンバス上で波形を描いて生成ボタンを押します。"));
  Memo1.Add(Tr("再生ボタンを押すと生成された音声が再生されます。"));
  // CheckOsVersion runs only when the version query answers. Otherwise IsVistaOrLater keeps its
  // value, and K1 keeps its first caption.
  if (const auto version = services.version.Query()) {
    CheckOsVersion(app, version->major, version->minor, version->platformId);
  }
  if (app.IsVistaOrLater) K1.SetCaption(Tr("音量ミキサー"));
  editor.InitCanvas();
  views.DrawGeneratedView(0, false);
}

void TForm1::FormClose() {
  // Both editors' thumbnails are released here, since closing this window ends the program.
  // shrink_to_fit asks for the loaded data's memory back, which clear alone would keep.
  editor.ReleaseThumbnails();
  right_.editor.ReleaseThumbnails();
  app.ClipboardImage.reset();
  app.LoadedData.clear();
  app.LoadedData.shrink_to_fit();
}

long TForm1::WndProc(const ui::Message& m) {
  switch (m.msg) {
    case ui::WM_QUERYENDSESSION:
      // The close is posted rather than run now. 1 is returned at once, and the close happens
      // later from the queue.
      services.queue.Post({this, ui::WM_CLOSE, 0, 0});
      return 1;
    case ui::WM_SYSCOMMAND:
      // Only the version entry is handled here; every other system command goes to the default
      // handler.
      if (m.wParam == kVersionCommand) {
        boxes.Show(app.VersionText + app.CreditText, "Sonoquill", ui::MB_OK);
        return 0;
      }
      return DefaultHandler(m);
    case ui::MM_WOM_DONE:
      OnWaveOutDone();
      return 0;
    case ui::WM_APP_INSTRUMENT_WAKE:
      // The keyboard window's Wake starts the stream and sets its timer to the busy pace, whether
      // or not that window is shown.
      keyboard.Wake();
      return 0;
    default:
      return DefaultHandler(m);
  }
}
