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
  EXPECT_TRUE(dialogs.Drained()) << "a scripted answer was never asked for";
}
