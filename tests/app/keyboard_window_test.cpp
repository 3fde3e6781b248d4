// The window "鍵盤" on the control model: how it opens, the notes the computer keyboard and the
// mouse post to the instrument, the octave, the position and the volume, the tables made anew
// whenever the main window's pictures change, and what closing it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/keyboard_picture.h"
#include "instrument/note_event.h"
#include "support/temp_dir.h"
#include "support/test_world.h"

namespace {

using instrument::Engine;
using instrument::NoteEvent;

// What the window posted to the engine, oldest first; the queue is left empty.
std::vector<NoteEvent> Posted(TestWorld& w) {
  std::vector<NoteEvent> events;
  instrument::EventQueue& queue = w.form1.instrument.Engine().Queue(Engine::kUserInterface);
  while (const NoteEvent* e = queue.Peek()) {
    events.push_back(*e);
    queue.Pop();
  }
  return events;
}

std::string Describe(const std::vector<NoteEvent>& events) {
  std::string text;
  for (const NoteEvent& e : events) {
    if (!text.empty()) text += " ";
    text += (e.status == 0x90   ? "on "
             : e.status == 0x80 ? "off "
                                : "? ") +
            std::to_string(e.data1) + "/" + std::to_string(e.data2) + "@" + std::to_string(e.frame);
  }
  return text;
}

// The loudest value of the left channel over a stretch the host pulls.
float Peak(TestWorld& w, std::uint32_t frames = 4096) {
  const std::vector<float> mix = w.instrumentHost.Pull(frames);
  float peak = 0;
  for (std::size_t i = 0; i < mix.size(); i += 2) peak = std::max(peak, std::fabs(mix[i]));
  return peak;
}

// The point of the key of `note` in the keys picture, as the window shows them now.
// The middle of the key's row of pixels 10 rows from its top (black keys) or bottom (white ones).
gdi::Point KeyPoint(const TestWorld& w, int note) {
  for (const int y : {10, commands::kWhiteKeyHeight - 10}) {
    std::vector<int> xs;
    for (int x = 0; x < commands::kKeyboardWidth; ++x) {
      if (commands::NoteAt(w.form3.player.FirstShownNote(), x, y) == note) xs.push_back(x);
    }
    if (!xs.empty() && (y != 10 || xs.size() < 20)) return {xs[xs.size() / 2], y};
  }
  ADD_FAILURE() << "note " << note << " is not shown";
  return {-1, -1};
}

void Stroke(EditorForm& f) {
  Drag(f, {{40, 40}, {150, 200}, {260, 40}, {370, 200}, {470, 60}});
}

TEST(KeyboardWindow, OpensFromBothWindowsPopupMenusAndWithCtrlK) {
  for (const bool right : {false, true}) {
    for (const bool keys : {false, true}) {
      SCOPED_TRACE(std::string(right ? "Form2" : "Form1") + (keys ? " Ctrl+K" : " menu"));
      TestWorld w;
      EditorForm& f = right ? static_cast<EditorForm&>(w.form2) : w.form1;
      const auto& items = f.PopupMenu1.Items();
      ASSERT_GE(items.size(), 2u);
      EXPECT_TRUE(items[items.size() - 2]->IsSeparator());
      EXPECT_EQ(items.back()->Caption(), "鍵盤で演奏...");
      EXPECT_EQ(items.back()->ShortcutText(), "Ctrl+K");
      EXPECT_FALSE(w.form3.Visible());
      if (keys) {
        f.PressKeys("Ctrl+K");
      } else {
        f.PopupMenu1.Popup();
        items.back()->Click();
      }
      EXPECT_TRUE(w.form3.Visible());
      EXPECT_EQ(w.form3.Caption(), "Sonoquill - 鍵盤");
      EXPECT_TRUE(w.form3.Timer1.Enabled());
      EXPECT_EQ(w.instrumentHost.starts, 1);
      EXPECT_TRUE(w.instrumentHost.Playing());
      EXPECT_EQ(w.form1.instrument.TableRate(), 48000);
    }
  }
}

TEST(KeyboardWindow, StartsTheInstrumentOnceAndSaysWhyWhenTheHostRefuses) {
  TestWorld w;
  w.instrumentHost.refusal = "デバイスが見つかりません";
  w.form1.KeyboardItem.Click();
  EXPECT_TRUE(w.form3.Visible()) << "the window opens all the same";
  EXPECT_EQ(w.form1.Memo1.Lines().back(), "鍵盤の音を出せません：デバイスが見つかりません");
  EXPECT_EQ(w.form3.Label5.Caption(), "出力: なし");

  // The next opening tries again; once it plays, no more starts.
  w.instrumentHost.refusal.clear();
  w.form3.Close();
  w.form1.KeyboardItem.Click();
  w.form3.Close();
  w.form1.KeyboardItem.Click();
  EXPECT_EQ(w.instrumentHost.starts, 2);
  EXPECT_TRUE(w.form1.instrument.Started());
  EXPECT_EQ(w.form3.Label5.Caption(), "出力: 既定のサウンドデバイス");
}

TEST(KeyboardWindow, EachTrackerKeyPostsItsNoteOnChannelOneAsSoonAsPossible) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  const struct {
    const char* key;
    int note;
  } cases[] = {{"Z", 60}, {"S", 61}, {"X", 62}, {"D", 63}, {"C", 64}, {"V", 65},
               {"G", 66}, {"B", 67}, {"H", 68}, {"N", 69}, {"J", 70}, {"M", 71},
               {"Q", 72}, {"2", 73}, {"W", 74}, {"3", 75}, {"E", 76}, {"R", 77},
               {"5", 78}, {"T", 79}, {"6", 80}, {"Y", 81}, {"7", 82}, {"U", 83}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    w.form3.KeyDown(c.key);
    w.form3.KeyUp(c.key);
    const std::string n = std::to_string(c.note);
    EXPECT_EQ(Describe(Posted(w)), "on " + n + "/100@0 off " + n + "/0@0");
  }
  for (const char* other : {"A", "1", "L", "Space", "F1", ","}) {
    w.form3.KeyDown(other);
    w.form3.KeyUp(other);
  }
  EXPECT_EQ(Describe(Posted(w)), "") << "keys outside the two rows play nothing";
}

TEST(KeyboardWindow, AHeldKeySoundsOnceAndTheRepeatsDoNothing) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  w.form3.KeyDown("Z");
  for (int i = 0; i < 5; ++i) w.form3.KeyDown("Z", true);
  w.form3.KeyDown("Z");  // a second press report without its release
  EXPECT_EQ(Describe(Posted(w)), "on 60/100@0");
  w.form3.KeyUp("Z");
  w.form3.KeyUp("Z");
  EXPECT_EQ(Describe(Posted(w)), "off 60/0@0");
}

TEST(KeyboardWindow, LosingTheKeyboardLetsGoOfEveryHeldKey) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  w.form3.KeyDown("Z");
  w.form3.KeyDown("W");
  Posted(w);
  w.form3.LoseFocus();
  const std::string released = Describe(Posted(w));
  EXPECT_NE(released.find("off 60/0@0"), std::string::npos) << released;
  EXPECT_NE(released.find("off 74/0@0"), std::string::npos) << released;
  EXPECT_EQ(Posted(w).size(), 0u);
  w.form3.KeyUp("Z");  // its release, when it comes, changes nothing
  EXPECT_EQ(Describe(Posted(w)), "");
  w.form3.KeyDown("Z");
  EXPECT_EQ(Describe(Posted(w)), "on 60/100@0") << "the key plays again";
}

TEST(KeyboardWindow, PageUpAndPageDownMoveTheOctaveWithinItsRange) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  TForm3& k = w.form3;
  EXPECT_EQ(k.Label1.Caption(), "オクターブ: 4");
  k.PressKeys("PgUp");
  EXPECT_EQ(k.Label1.Caption(), "オクターブ: 5");
  k.KeyDown("Z");
  k.KeyUp("Z");
  EXPECT_EQ(Describe(Posted(w)), "on 72/100@0 off 72/0@0");
  k.PressKeys("PgDown");
  k.Button1.Click();
  EXPECT_EQ(k.Label1.Caption(), "オクターブ: 3");
  k.KeyDown("Q");
  k.KeyUp("Q");
  EXPECT_EQ(Describe(Posted(w)), "on 60/100@0 off 60/0@0");

  // A key held over a change lets go of the note it sounded.
  k.KeyDown("M");
  k.Button2.Click();
  k.KeyUp("M");
  EXPECT_EQ(Describe(Posted(w)), "on 59/100@0 off 59/0@0");

  for (int i = 0; i < 12; ++i) k.Button1.Click();
  EXPECT_EQ(k.Label1.Caption(), "オクターブ: 0");
  k.KeyDown("Z");
  EXPECT_EQ(Describe(Posted(w)), "on 12/100@0");
  for (int i = 0; i < 12; ++i) k.Button2.Click();
  EXPECT_EQ(k.Label1.Caption(), "オクターブ: 8");
  // Past note 127 nothing plays: at octave 8 the upper row starts at 120.
  k.KeyDown("Q");
  k.KeyDown("U");
  EXPECT_EQ(Describe(Posted(w)), "on 120/100@0");
}

TEST(KeyboardWindow, TheMouseOnTheKeysPlaysTheKeyUnderItUntilItLetsGoOrLeaves) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  ui::Image& keys = w.form3.Image1;
  const gdi::Point c4 = KeyPoint(w, 60);
  const gdi::Point cSharp4 = KeyPoint(w, 61);
  keys.MouseDown(ui::MouseButton::Left, c4.x, c4.y);
  keys.MouseMove(c4.x + 1, c4.y);
  EXPECT_EQ(Describe(Posted(w)), "on 60/100@0");
  keys.MouseMove(cSharp4.x, cSharp4.y);
  EXPECT_EQ(Describe(Posted(w)), "off 60/0@0 on 61/100@0");
  keys.MouseMove(-5, 3);
  EXPECT_EQ(Describe(Posted(w)), "off 61/0@0");
  keys.MouseUp(ui::MouseButton::Left, -5, 3);
  EXPECT_EQ(Describe(Posted(w)), "");
  keys.MouseDown(ui::MouseButton::Left, c4.x, c4.y);
  keys.MouseUp(ui::MouseButton::Left, c4.x, c4.y);
  EXPECT_EQ(Describe(Posted(w)), "on 60/100@0 off 60/0@0");
  keys.MouseDown(ui::MouseButton::Right, c4.x, c4.y);
  keys.MouseMove(c4.x, c4.y);
  EXPECT_EQ(Describe(Posted(w)), "") << "the right button opens the menu, it does not play";
}

TEST(KeyboardWindow, AKeyLightsWhileItsNoteSounds) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  const gdi::Point e4 = KeyPoint(w, 64);
  const gdi::Color idle = w.form3.Image1.Picture().Pixel(e4.x, e4.y);
  w.form3.KeyDown("C");
  const gdi::Color held = w.form3.Image1.Picture().Pixel(e4.x, e4.y);
  EXPECT_NE(held, idle) << "a held key shows at once";
  w.instrumentHost.Pull(512);
  w.form3.Timer1.Tick();
  const gdi::Color sounding = w.form3.Image1.Picture().Pixel(e4.x, e4.y);
  EXPECT_NE(sounding, held);
  EXPECT_NE(sounding, idle);

  // A note from elsewhere (MIDI) lights its key too.
  w.form1.instrument.Engine().Queue(Engine::kMidiInput).Push({0, 0x90, 62, 90});
  w.instrumentHost.Pull(512);
  w.form3.Timer1.Tick();
  const gdi::Point d4 = KeyPoint(w, 62);
  EXPECT_EQ(w.form3.Image1.Picture().Pixel(d4.x, d4.y), sounding);

  w.form3.KeyUp("C");
  w.instrumentHost.Pull(48000 / 10);  // past the release
  w.form3.Timer1.Tick();
  EXPECT_EQ(w.form3.Image1.Picture().Pixel(e4.x, e4.y), idle);
}

// MIDI that arrives through the host's input; a sender that goes away with notes and the pedal
// held leaves nothing sounding; a lost stream is said once in the log.
TEST(KeyboardWindow, ASenderThatGoesAwayLeavesNothingSoundingAndALostStreamIsSaid) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  ASSERT_TRUE(w.instrumentHost.Send(0x92, 60, 100));
  ASSERT_TRUE(w.instrumentHost.Send(0xB2, 64, 127));  // the pedal down
  ASSERT_TRUE(w.instrumentHost.Send(0x90, 67, 100));
  ASSERT_TRUE(w.instrumentHost.Send(0x90, 72, 100));
  ASSERT_TRUE(w.instrumentHost.Send(0x80, 72, 0));
  w.instrumentHost.Pull(512);
  EXPECT_EQ(w.form1.instrument.Engine().SoundingVoices(), 2);
  w.instrumentHost.Sink()->ReleaseSendersNotes();
  w.instrumentHost.Pull(48000 / 10);
  EXPECT_EQ(w.form1.instrument.Engine().SoundingVoices(), 0);

  const LogSince log(w.form1);
  w.instrumentHost.lost = "the JACK server went away";
  w.form3.Timer1.Tick();
  w.form3.Timer1.Tick();
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"鍵盤の音が止まりました：the JACK server went away"}));
}

// The timer goes at a quick pace while anything sounds or is held, slowly in silence; a key or a
// MIDI message that arrives in the quiet makes it quick at once, and the host is polled so that
// its resting stream starts.
TEST(KeyboardWindow, TheTimerSlowsInSilenceAndAKeyOrAMidiMessageQuickensIt) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  w.form3.Timer1.Tick();
  EXPECT_EQ(w.form3.Timer1.Interval(), commands::KeyboardPlayer::kQuietIntervalMs);
  w.form3.KeyDown("Z");
  EXPECT_EQ(w.form3.Timer1.Interval(), commands::KeyboardPlayer::kBusyIntervalMs);
  w.instrumentHost.Pull(512);
  w.form3.KeyUp("Z");
  w.instrumentHost.Pull(48000 / 10);  // past the release
  w.form3.Timer1.Tick();
  EXPECT_EQ(w.form3.Timer1.Interval(), commands::KeyboardPlayer::kQuietIntervalMs);

  const int polls = w.instrumentHost.polls;
  w.form1.WndProc({&w.form1, ui::WM_APP_INSTRUMENT_WAKE, 0, 0});
  EXPECT_EQ(w.form3.Timer1.Interval(), commands::KeyboardPlayer::kBusyIntervalMs);
  EXPECT_GT(w.instrumentHost.polls, polls);
}

TEST(KeyboardWindow, ThePositionFollowsTheSelectedPictureUnlessToldOtherwise) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  TForm3& k = w.form3;
  const Engine& engine = w.form1.instrument.Engine();
  EXPECT_TRUE(k.CheckBox1.Checked());
  EXPECT_FALSE(k.TrackBar1.Enabled());

  w.form1.ScrollBox1.Children()[3]->Click();
  k.Timer1.Tick();
  w.instrumentHost.Pull(256);
  EXPECT_DOUBLE_EQ(engine.Position(), 4.0);
  EXPECT_EQ(k.TrackBar1.Position(), 3);
  EXPECT_EQ(k.Label2.Caption(), "イメージ: 4");

  k.CheckBox1.Click();
  EXPECT_TRUE(k.TrackBar1.Enabled());
  k.TrackBar1.SetPosition(8);
  w.instrumentHost.Pull(256);
  EXPECT_DOUBLE_EQ(engine.Position(), 9.0);
  EXPECT_EQ(k.Label2.Caption(), "イメージ: 9");
  w.form1.ScrollBox1.Children()[1]->Click();
  k.Timer1.Tick();
  w.instrumentHost.Pull(256);
  EXPECT_DOUBLE_EQ(engine.Position(), 9.0) << "the selection no longer moves it";

  // The modulation wheel moves it in the engine; the track bar shows where it went.
  w.form1.instrument.Engine().Queue(Engine::kMidiInput).Push({0, 0xB0, 1, 0});
  w.instrumentHost.Pull(256);
  k.Timer1.Tick();
  EXPECT_EQ(k.TrackBar1.Position(), static_cast<int>(std::lround(engine.Position())) - 1);
  EXPECT_LT(engine.Position(), 9.0);

  k.CheckBox1.Click();
  k.Timer1.Tick();
  w.instrumentHost.Pull(256);
  EXPECT_DOUBLE_EQ(engine.Position(), 2.0) << "following again takes the selected picture";
}

TEST(KeyboardWindow, TheVolumeStartsAtHalfAndFollowsItsTrackBar) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  TForm3& k = w.form3;
  EXPECT_EQ(k.TrackBar2.Position(), 50);
  EXPECT_EQ(k.Label3.Caption(), "音量: 50%");
  EXPECT_FLOAT_EQ(w.form1.instrument.Engine().Volume(), 0.5f);
  k.TrackBar2.SetPosition(80);
  EXPECT_EQ(k.Label3.Caption(), "音量: 80%");
  EXPECT_FLOAT_EQ(w.form1.instrument.Engine().Volume(), 0.8f);
}

TEST(KeyboardWindow, ShowsTheMidiInputAndTheRoute) {
  const struct {
    audio::MidiInputState midi;
    audio::SoundRoute route;
    const char* midiText;
    const char* routeText;
  } cases[] = {
      {{},
       audio::SoundRoute::DefaultDevice,
       "MIDI入力はありません",
       "出力: 既定のサウンドデバイス"},
      {{true, "Sonoquill", true, {}},
       audio::SoundRoute::Jack,
       "MIDI入力: Sonoquill (つながっているポートはありません)",
       "出力: JACK"},
      {{true, "Sonoquill (ALSA)", false, {}},
       audio::SoundRoute::DefaultDevice,
       "MIDI入力: Sonoquill (ALSA)",
       "出力: 既定のサウンドデバイス"},
      {{true, "Sonoquill", true, {"Keys:0", "Pads:1"}},
       audio::SoundRoute::Jack,
       "MIDI入力: Sonoquill ← Keys:0, Pads:1",
       "出力: JACK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.midiText);
    TestWorld w;
    w.instrumentHost.midi = c.midi;
    w.instrumentHost.route = c.route;
    w.form1.KeyboardItem.Click();
    EXPECT_EQ(w.form3.Label4.Caption(), c.midiText);
    EXPECT_EQ(w.form3.Label5.Caption(), c.routeText);
  }
  // A port connected later shows within a look at the ports.
  TestWorld w;
  w.form1.KeyboardItem.Click();
  w.instrumentHost.midi = {true, "Sonoquill", true, {"Keys:0"}};
  for (int i = 0; i < commands::KeyboardPlayer::kConnectionTicks; ++i) w.form3.Timer1.Tick();
  EXPECT_EQ(w.form3.Label4.Caption(), "MIDI入力: Sonoquill ← Keys:0");
}

// Notes that play the main window's first picture, and how loud they come out.
struct Listener {
  explicit Listener(TestWorld& world) : w(world) {
    w.form1.KeyboardItem.Click();
    w.form3.KeyDown("Z");
    w.form3.KeyDown("C");
    Peak(w);  // past the attack
  }
  float Loudness() { return Peak(w); }
  TestWorld& w;
};

TEST(KeyboardWindow, EveryChangeOfTheMainWindowsPicturesReachesTheSound) {
  TestWorld w;
  Listener listen(w);
  EXPECT_EQ(listen.Loudness(), 0.0f) << "blank pictures are silent";

  Stroke(w.form1);
  EXPECT_GT(listen.Loudness(), 1000.0f) << "a stroke sounds at its release";

  w.dialogs.AnswerBox(ui::IDYES);
  w.form1.Button1.Click();  // 消去
  EXPECT_EQ(listen.Loudness(), 0.0f);

  // 決定: a second of a loud file drawn into the pictures.
  std::vector<std::int16_t> samples(44100);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(
        20000 * std::sin(2 * 3.14159265 * 220 * static_cast<double>(i) / 44100.0));
  }
  SetLoadedFile(w.app, 1, 44100, samples);
  w.form1.TrackBar1.SetMax(0);
  w.form1.Button5.Click();
  EXPECT_GT(listen.Loudness(), 1000.0f);

  w.dialogs.AnswerBox(ui::IDYES);
  w.form1.K3.Click();  // 新規作成
  // New chooses mono and the 100 msec interval afresh; the keys are still held.
  EXPECT_EQ(listen.Loudness(), 0.0f);

  // A strip of pictures read in.
  Stroke(w.form1);
  TempDir dir;
  const std::string strip = dir.File("strip.png");
  w.form1.pictures.ExportPicturesTo(strip);
  w.dialogs.AnswerBox(ui::IDYES);
  w.form1.Button1.Click();
  EXPECT_EQ(listen.Loudness(), 0.0f);
  w.form1.pictures.ImportPicturesFrom(strip);
  EXPECT_GT(listen.Loudness(), 1000.0f);
}

TEST(KeyboardWindow, APasteSoundsOnceItIsStampedIntoThePicture) {
  TestWorld w;
  Listener listen(w);
  TForm1& f = w.form1;
  // Copy a stroke of the second picture, paste it into the first.
  f.ScrollBox1.Children()[1]->Click();
  Stroke(f);
  f.RadioGroup3.SetItemIndex(2);  // Copy
  Drag(f, {{31, 21}, {470, 218}});
  f.PopupMenu1.Popup();
  f.CopyItem.Click();
  f.ScrollBox1.Children()[0]->Click();
  f.PopupMenu1.Popup();
  f.PasteItem.Click();
  EXPECT_EQ(listen.Loudness(), 0.0f) << "a paste still floating is not in the picture";
  f.RadioGroup3.SetItemIndex(0);
  Drag(f, {{5, 5}, {5, 5}});  // a click on the canvas stamps it
  EXPECT_GT(listen.Loudness(), 1000.0f);
}

TEST(KeyboardWindow, TablesFollowTheHostsRateAndWaitWhileNothingPlays) {
  TestWorld w;
  Stroke(w.form1);
  EXPECT_EQ(w.form1.instrument.TableRate(), 0) << "nothing is made before the instrument plays";
  w.form1.KeyboardItem.Click();
  EXPECT_EQ(w.form1.instrument.TableRate(), 48000);
  w.instrumentHost.rate = 44100;
  w.form3.Timer1.Tick();
  EXPECT_EQ(w.form1.instrument.TableRate(), 44100);
}

TEST(KeyboardWindow, ClosingLetsGoOfEveryNoteItHolds) {
  TestWorld w;
  w.form1.KeyboardItem.Click();
  w.form3.KeyDown("Z");
  w.form3.KeyDown("C");
  const gdi::Point g4 = KeyPoint(w, 67);
  w.form3.Image1.MouseDown(ui::MouseButton::Left, g4.x, g4.y);
  Posted(w);
  w.form3.Close();
  EXPECT_EQ(Describe(Posted(w)), "off 64/0@0 off 60/0@0 off 67/0@0");
  EXPECT_FALSE(w.form3.Visible());
  EXPECT_FALSE(w.form1.Closed());
  w.form3.KeyUp("Z");
  w.form3.Image1.MouseUp(ui::MouseButton::Left, g4.x, g4.y);
  EXPECT_EQ(Describe(Posted(w)), "") << "their releases change nothing";
}

TEST(KeyboardWindow, AfterClosingItsNotesFallSilentAndTheInstrumentPlaysOn) {
  TestWorld w;
  Listener listen(w);
  Stroke(w.form1);
  EXPECT_GT(listen.Loudness(), 1000.0f);
  w.form3.Close();
  listen.Loudness();  // the release
  EXPECT_EQ(listen.Loudness(), 0.0f);
  EXPECT_EQ(w.form1.instrument.Engine().SoundingVoices(), 0);
  w.form1.instrument.Engine().Queue(Engine::kMidiInput).Push({0, 0x90, 60, 100});
  listen.Loudness();
  EXPECT_GT(listen.Loudness(), 1000.0f) << "MIDI still plays it";

  // With the window closed, MIDI still plays the selected picture at the stream's rate.
  ASSERT_TRUE(w.form3.Timer1.Enabled());
  w.form1.ScrollBox1.Children()[5]->Click();
  w.instrumentHost.rate = 44100;
  w.form3.Timer1.Tick();
  w.instrumentHost.Pull(256);
  EXPECT_DOUBLE_EQ(w.form1.instrument.Engine().Position(), 6.0);
  EXPECT_EQ(w.form1.instrument.TableRate(), 44100);
  EXPECT_EQ(listen.Loudness(), 0.0f) << "picture 6 is blank";
}

TEST(KeyboardWindow, WithoutAnInstrumentClosingStopsTheTimer) {
  TestWorld w;
  w.instrumentHost.refusal = "サウンド出力がありません";
  w.form1.KeyboardItem.Click();
  EXPECT_TRUE(w.form3.Timer1.Enabled());
  w.form3.Close();
  EXPECT_FALSE(w.form3.Timer1.Enabled());
}

TEST(KeyboardWindow, ASaturatedMixShowsItsSignForAMoment) {
  TestWorld w;
  TForm1& f = w.form1;
  // A square wave at full height.
  Drag(f, {{30, 21}, {250, 21}});
  Drag(f, {{251, 218}, {479, 218}});
  f.KeyboardItem.Click();
  TForm3& k = w.form3;
  k.TrackBar2.SetPosition(100);
  for (const char* key : {"Z", "C", "B", "Q", "E", "T"}) k.KeyDown(key);
  w.instrumentHost.Pull(4096);
  k.Timer1.Tick();
  ASSERT_GT(f.instrument.Engine().SaturatedBlocks(), 0u);
  EXPECT_TRUE(k.Label6.Visible());
  EXPECT_EQ(k.Label6.Caption(), "音割れ");
  EXPECT_EQ(k.Label6.TextColor(), 0x0000FFu);

  for (const char* key : {"Z", "C", "B", "Q", "E", "T"}) k.KeyUp(key);
  w.instrumentHost.Pull(4800);
  k.Timer1.Tick();  // the last loud blocks, while the notes faded
  EXPECT_TRUE(k.Label6.Visible());
  const std::uint64_t saturated = f.instrument.Engine().SaturatedBlocks();
  int ticks = 0;
  while (k.Label6.Visible() && ticks <= commands::KeyboardPlayer::kSaturationTicks) {
    w.instrumentHost.Pull(1440);  // 30 ms of silence
    k.Timer1.Tick();
    ++ticks;
  }
  EXPECT_EQ(f.instrument.Engine().SaturatedBlocks(), saturated);
  EXPECT_FALSE(k.Label6.Visible());
  EXPECT_LE(ticks, commands::KeyboardPlayer::kSaturationTicks);
}

}  // namespace
