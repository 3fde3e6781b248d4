/*
 * Builds the test world, checks at its end that every scripted answer was used, and provides
 * helpers that set loaded audio, read segment pictures and drive mouse drags on an editor window.
 */
#include "support/test_world.h"

TestWorld::TestWorld(std::optional<os::OsVersion> version)
    : versionQuery([&] {
        FixedVersion v;
        v.version = version;
        return v;
      }()) {
  poster.SetTarget(&form1);
}

TestWorld::~TestWorld() {
  // Fails the test if any answer queued with AnswerBox, AnswerOpen, AnswerSave or AnswerChoice was
  // left unused.
  EXPECT_TRUE(dialogs.Drained()) << "a scripted answer was never asked for";
}

void SetLoadedFile(AppState& app, std::uint16_t channels, std::uint32_t rate,
                   const std::vector<std::int16_t>& samples, std::optional<std::uint32_t> bytes) {
  // The fields in order are tag 1 (PCM), channels, rate, bytes per second, block align, 16 bits
  // and extra size 0. Stereo at 44100 gives 176400 bytes per second and align 4.
  app.LoadedFormat = {
      1, channels, rate, rate * channels * 2u, static_cast<std::uint16_t>(channels * 2), 16, 0};
  app.LoadedData.assign(samples.begin(), samples.end());
  // Passing bytes lets a test claim a loaded size other than the one the samples hold.
  app.LoadedDataBytes = bytes.value_or(static_cast<std::uint32_t>(samples.size() * 2));
  app.LoadedFrameBytes = channels * 2u;
  app.SampleRate = static_cast<std::int32_t>(rate);
}

gdi::Picture& Thumb(EditorForm& f, int i) {
  return f.editor.SegmentThumbnails[static_cast<std::size_t>(i)]->Picture();
}

std::vector<gdi::Picture> StoredPictures(EditorForm& f) {
  std::vector<gdi::Picture> out;
  for (int i = 0; i < kSegmentCount; ++i) out.push_back(Thumb(f, i));
  return out;
}

void Drag(EditorForm& f, std::initializer_list<gdi::Point> points, ui::MouseButton b) {
  // points must not be empty. A single point gives a press and a release there with no move.
  auto it = points.begin();
  f.Image1.MouseDown(b, it->x, it->y);
  for (++it; it != points.end(); ++it) f.Image1.MouseMove(it->x, it->y);
  f.Image1.MouseUp(b, (points.end() - 1)->x, (points.end() - 1)->y);
}
