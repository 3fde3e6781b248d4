/*
 * Turns windows and the app state into lists of "name.Property=value" lines in a fixed order, so
 * tests can compare whole states and print what differs. DescribeWindow walks a form's controls,
 * descending into scroll boxes, and then its context menu items. Pictures and block samples are
 * reduced to FNV-1a hashes so each stays one short line. StateDifference lines two such lists up
 * by position and shows each mismatch as an expected and a got line.
 */
#include "support/window_state.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/image.h"

namespace {

// FNV-1a over the pixels: equal pictures give equal lines, different ones almost surely not.
std::string PictureLine(const gdi::Picture& p) {
  // These are the 64-bit FNV-1a offset basis and prime; each pixel is folded in as one value, not
  // byte by byte.
  std::uint64_t hash = 1469598103934665603ull;
  for (int i = 0; i < p.Width() * p.Height(); ++i) {
    hash = (hash ^ p.Data()[i]) * 1099511628211ull;
  }
  // Example: a 2x3 picture gives "2x3 #" followed by the hash in decimal.
  return std::to_string(p.Width()) + "x" + std::to_string(p.Height()) + " #" + std::to_string(hash);
}

void DescribeControl(const ui::Control& c, const std::string& name, std::vector<std::string>& out) {
  // Each line starts with the control's name, or with a path such as Box[2] for a scroll box
  // child.
  const auto add = [&](const std::string& property, const std::string& value) {
    out.push_back(name + "." + property + "=" + value);
  };
  add("Bounds", std::to_string(c.Left()) + "," + std::to_string(c.Top()) + "," +
                    std::to_string(c.Width()) + "," + std::to_string(c.Height()));
  add("Visible", c.Visible() ? "1" : "0");
  add("Enabled", c.Enabled() ? "1" : "0");
  add("Caption", c.Caption());
  add("Hint", c.Hint());
  add("Tag", std::to_string(c.Tag()));
  // Only the first type that matches adds its extra lines.
  if (const auto* g = dynamic_cast<const ui::RadioGroup*>(&c)) {
    add("ItemIndex", std::to_string(g->ItemIndex()));
  } else if (const auto* t = dynamic_cast<const ui::TrackBar*>(&c)) {
    add("Max", std::to_string(t->Max()));
    add("Position", std::to_string(t->Position()));
  } else if (const auto* s = dynamic_cast<const ui::StatusBar*>(&c)) {
    for (int i = 0; i < s->PanelCount(); ++i) add("Panel" + std::to_string(i), s->PanelText(i));
  } else if (const auto* m = dynamic_cast<const ui::Memo*>(&c)) {
    // Each memo line becomes its own Line entry, so one added line shows up as one extra entry in
    // a difference.
    for (const std::string& line : m->Lines()) add("Line", line);
  } else if (const auto* image = dynamic_cast<const ui::Image*>(&c)) {
    add("Picture", PictureLine(image->Picture()));
  } else if (const auto* box = dynamic_cast<const ui::ScrollBox*>(&c)) {
    add("VertScrollPosition", std::to_string(box->VertScrollPosition()));
    // Children are named by the box's name and their index, not their own name, so reordering them
    // changes the lines.
    for (std::size_t i = 0; i < box->Children().size(); ++i) {
      DescribeControl(*box->Children()[i], name + "[" + std::to_string(i) + "]", out);
    }
  }
}

}  // namespace

std::vector<std::string> DescribeWindow(const ui::Form& form, const StateFilter& leaveOut) {
  std::vector<std::string> lines{form.Name() + ".Visible=" + (form.Visible() ? "1" : "0"),
                                 form.Name() + ".Minimized=" + (form.Minimized() ? "1" : "0")};
  for (const ui::Control* c : form.Controls()) DescribeControl(*c, c->Name(), lines);
  if (form.ContextMenu != nullptr) {
    for (const ui::MenuItem* item : form.ContextMenu->Items()) {
      lines.push_back(item->Name() + ".Caption=" + item->Caption());
      lines.push_back(item->Name() + ".Enabled=" + (item->Enabled() ? "1" : "0"));
    }
  }
  // leaveOut returns true for each line to drop; an empty filter keeps every line.
  if (leaveOut) std::erase_if(lines, leaveOut);
  return lines;
}

std::vector<std::string> DescribeState(const AppState& app) {
  // All copies are folded into one hash in order, and each sample goes in as its unsigned 16-bit
  // value.
  std::uint64_t hash = 1469598103934665603ull;
  for (const BlockCopy& copy : app.BlockSamples) {
    for (std::int16_t s : copy) hash = (hash ^ static_cast<std::uint16_t>(s)) * 1099511628211ull;
  }
  return {"SampleRate=" + std::to_string(app.SampleRate),
          "SelectedSegment=" + std::to_string(app.SelectedSegment),
          "SelectedSegmentR=" + std::to_string(app.SelectedSegmentR),
          "LoadedDataBytes=" + std::to_string(app.LoadedDataBytes),
          "CurrentBlock=" + std::to_string(app.CurrentBlock),
          "BlockSamples=#" + std::to_string(hash)};
}

std::string StateDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected) {
  std::string difference;
  // Lines are compared by index, not by best match, so one inserted line makes every later line
  // show as both removed and added.
  const std::size_t n = std::max(got.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    const std::string* e = i < expected.size() ? &expected[i] : nullptr;
    if (g != nullptr && e != nullptr && *g == *e) continue;
    // The expected line comes first with "-" and the got line after it with "+". An empty result
    // means the lists are equal.
    if (e != nullptr) difference += "- " + *e + "\n";
    if (g != nullptr) difference += "+ " + *g + "\n";
  }
  return difference;
}
