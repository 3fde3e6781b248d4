// The toolkit rules the program relies on.
#include <gtest/gtest.h>

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"

namespace {

// One row of the radio-group table: the index the group starts at, the index assigned, the index
// expected afterwards and how many times OnClick should run.
struct IndexCase {
  int start;
  int assigned;
  int expectedIndex;
  int expectedClicks;
};

TEST(RadioGroup, AssignmentRunsTheClickHandlerOnlyOnChangeAndClampsTheIndex) {
  const IndexCase cases[] = {
      {0, 1, 1, 1},                   // a new index runs the handler
      {1, 1, 1, 0},                   // the current index runs nothing
      {0, -5, -1, 1},                 // below -1 stays -1
      {-1, -1, -1, 0}, {0, 7, 2, 1},  // past the last item becomes the last
      {2, 9, 2, 0},                   // ... which may be the current one
  };
  // Each case gets a fresh form and group, so no index or click count carries over from the case
  // before.
  for (const IndexCase& c : cases) {
    ui::Form form("F", "F", 100, 100);
    ui::RadioGroup group(&form, "G", {"a", "b", "c"}, 3, c.start);
    int clicks = 0;
    int seen = -2;
    // The handler reads ItemIndex itself, so the test also checks that the new index is stored
    // before OnClick runs.
    group.OnClick = [&] {
      ++clicks;
      seen = group.ItemIndex();
    };
    // With the three items a, b, c, assigning 7 from 0 lands on 2, the last item, and clicks once;
    // assigning 9 from 2 lands on 2 again and clicks nothing.
    group.SetItemIndex(c.assigned);
    EXPECT_EQ(group.ItemIndex(), c.expectedIndex) << c.start << " <- " << c.assigned;
    EXPECT_EQ(clicks, c.expectedClicks) << c.start << " <- " << c.assigned;
    if (clicks > 0) {
      EXPECT_EQ(seen, c.expectedIndex) << "the handler sees the new index";
    }
  }
}

TEST(Memo, TextsWithLineBreaksAddSeveralLines) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}}, {"a\r\nb", {"a", "b"}}, {"ends\r\n", {"ends", ""}},
      {"", {""}},       {"\r\n", {"", ""}},
  };
  // A new memo per case, so Lines holds only what this one Add produced.
  for (const auto& c : cases) {
    ui::Memo memo(nullptr, "Memo1");
    memo.Add(c.text);
    EXPECT_EQ(memo.Lines(), c.lines) << c.text;
  }
}

TEST(TrackBar, OnChangeRunsWhenThePositionChanges) {
  ui::TrackBar bar(nullptr, "TrackBar1");
  std::vector<int> seen;
  bar.OnChange = [&] { seen.push_back(bar.Position()); };
  // Max starts at 0, so the first SetPosition(3) leaves the position at 0; then 3 fires once, the
  // repeated 3 is silent, SetMax(2) moves it to 2 and fires, and 9 clamps to the 2 it already has.
  bar.SetPosition(3);  // clamped to Max 0: no change
  bar.SetMax(5);
  bar.SetPosition(3);
  bar.SetPosition(3);
  bar.SetMax(2);  // pulls the position back
  bar.SetPosition(9);
  EXPECT_EQ(seen, (std::vector<int>{3, 2}));
  EXPECT_EQ(bar.Position(), 2);
}

TEST(Form, ShowHideBringToFrontAndClose) {
  ui::Form form("F", "F", 100, 100);
  std::vector<std::string> events;
  form.OnVisibilityChanged = [&] { events.push_back(form.Visible() ? "shown" : "hidden"); };
  form.OnBroughtToFront = [&] { events.push_back("front"); };
  form.OnClose = [&] { events.push_back("close handler"); };
  form.OnClosed = [&] { events.push_back("program ends"); };
  form.Show();
  // A second Show on a visible form adds no "shown" event.
  form.Show();
  form.BringToFront();
  form.Close();  // a window that does not end the program only hides
  EXPECT_FALSE(form.Closed());
  form.Show();
  form.EndsProgramWhenClosed = true;
  // Sending WM_CLOSE through WndProc produces the close handler, the hide and then OnClosed, now
  // that the form ends the program.
  form.WndProc({&form, ui::WM_CLOSE, 0, 0});
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "front", "close handler", "hidden", "shown",
                                              "close handler", "hidden", "program ends"}));
}

TEST(Controls, DisabledControlsTakeNoClicksAndChangesReachTheObserver) {
  ui::Button button(nullptr, "B");
  ui::MenuItem item("I", "i");
  int clicks = 0, changes = 0;
  button.OnClick = [&] { ++clicks; };
  item.OnClick = [&] { ++clicks; };
  button.OnChanged = [&] { ++changes; };
  button.SetEnabled(false);
  // A disabled button or menu item runs no OnClick on Click.
  button.Click();
  item.SetEnabled(false);
  item.Click();
  EXPECT_EQ(clicks, 0);
  button.SetEnabled(true);
  button.Click();
  item.SetEnabled(true);
  item.Click();
  EXPECT_EQ(clicks, 2);
  button.SetCaption("x");
  button.SetCaption("x");
  // The menu item has no OnChanged set, so only the button's changes are counted.
  EXPECT_EQ(changes, 3);  // enable, disable-to-enable, caption once
}

TEST(CheckBox, SettingANewStateRunsTheClickHandlerAndOnlyAnEnabledVisibleBoxTakesClicks) {
  ui::Form form("F", "F", 100, 100);
  ui::CheckBox box(&form, "B");
  int clicks = 0;
  int changes = 0;
  box.OnClick = [&] { ++clicks; };
  box.OnChanged = [&] { ++changes; };
  box.SetChecked(false);
  EXPECT_EQ(clicks, 0) << "the state it has runs nothing";
  box.SetChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 1);
  // Click on an enabled, visible box flips Checked and runs OnClick; the later clicks while
  // disabled, then hidden, change neither the state nor the count.
  box.Click();
  EXPECT_FALSE(box.Checked());
  box.SetEnabled(false);
  box.Click();
  box.SetEnabled(true);
  box.Hide();
  box.Click();
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(clicks, 2);
}

TEST(Label, ItsOwnTextColourReachesTheObserver) {
  ui::Label label(nullptr, "L");
  int changes = 0;
  label.OnChanged = [&] { ++changes; };
  // A new label starts with the window text colour; setting the colour it already has does not
  // notify.
  EXPECT_EQ(label.TextColor(), ui::kWindowTextColor);
  label.SetTextColor(0x0000FF);
  label.SetTextColor(0x0000FF);
  EXPECT_EQ(label.TextColor(), 0x0000FFu);
  EXPECT_EQ(changes, 1);
}

TEST(Timer, TicksOnlyWhileEnabledAndTellsItsObserverWhenStartedOrStopped) {
  ui::Timer timer(30);
  int ticks = 0;
  int changes = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.OnChanged = [&] { ++changes; };
  // Before SetEnabled(true) a tick runs no OnTimer.
  timer.Tick();
  timer.SetEnabled(true);
  // Enabling an enabled timer is no change, so start and stop give two changes in all.
  timer.SetEnabled(true);
  timer.Tick();
  timer.Tick();
  timer.SetEnabled(false);
  timer.Tick();
  EXPECT_EQ(timer.Interval(), 30);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(changes, 2);
}

TEST(Form, SingleKeysAndTheLossOfTheKeyboardReachOnlyAFormThatTakesThem) {
  ui::Form form("F", "F", 100, 100);
  // With no key or focus handlers set, these calls do nothing and the form reports that it takes
  // no keys.
  form.KeyDown("Z");
  form.KeyUp("Z");
  form.LoseFocus();
  EXPECT_FALSE(form.TakesKeys());
  std::vector<std::string> events;
  form.OnKeyDown = [&](const std::string& key, bool repeat) {
    events.push_back("down " + key + (repeat ? " repeat" : ""));
  };
  form.OnKeyUp = [&](const std::string& key) { events.push_back("up " + key); };
  form.OnFocusLost = [&] { events.push_back("lost"); };
  // Setting the key and focus handlers is enough for TakesKeys to report true.
  EXPECT_TRUE(form.TakesKeys());
  form.KeyDown("Z");
  form.KeyDown("Z", true);
  form.KeyUp("Z");
  form.LoseFocus();
  EXPECT_EQ(events, (std::vector<std::string>{"down Z", "down Z repeat", "up Z", "lost"}));
}

TEST(TrackBar, TicksEveryFrequencyPositionsAtLeastOne) {
  ui::TrackBar bar(nullptr, "T");
  EXPECT_EQ(bar.Frequency(), 1);
  bar.SetFrequency(10);
  EXPECT_EQ(bar.Frequency(), 10);
  // A frequency of 0 is stored as 1.
  bar.SetFrequency(0);
  EXPECT_EQ(bar.Frequency(), 1);
}

TEST(Form, ListsExactlyTheControlsThatExist) {
  ui::Form form("F", "F", 100, 100);
  ui::Button kept(&form, "Kept");
  {
    // A control adds itself to its form's list when made and removes itself when destroyed.
    ui::Button gone(&form, "Gone");
    ASSERT_EQ(form.Controls().size(), 2u);
  }
  ASSERT_EQ(form.Controls().size(), 1u);
  EXPECT_EQ(form.Controls()[0], &kept);
}

TEST(MessageQueue, DispatchesInOrderIncludingMessagesPostedMeanwhile) {
  struct Recorder : ui::Form {
    Recorder(ui::MessageQueue& q) : ui::Form("R", "R", 1, 1), queue(q) {}
    long WndProc(const ui::Message& m) override {
      seen.push_back(m.msg);
      // Message 1 posts 3 while the queue is dispatching; DispatchAll handles it after 2 and
      // leaves the queue empty.
      if (m.msg == 1) queue.Post({this, 3, 0, 0});
      return 0;
    }
    ui::MessageQueue& queue;
    std::vector<unsigned> seen;
  };
  ui::MessageQueue queue;
  Recorder r(queue);
  queue.Post({&r, 1, 0, 0});
  queue.Post({&r, 2, 0, 0});
  queue.DispatchAll();
  EXPECT_EQ(r.seen, (std::vector<unsigned>{1, 2, 3}));
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
