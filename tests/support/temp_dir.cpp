/*
 * Makes a per-test folder under SONOQUILL_TEST_TMP, named after the running test plus the process
 * id and a counter, removes it at the end, and writes and lists files in it.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>

TempDir::TempDir() {
  // The counter separates several TempDirs in one process. The pid separates processes running the
  // same test name, such as a death test's child.
  static std::atomic<int> counter{0};
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                     : std::string("outside");
  // Parameterized test names contain '/', which would otherwise create nested folders.
  std::replace(name.begin(), name.end(), '/', '_');
  path_ = std::filesystem::path(SONOQUILL_TEST_TMP) /
          (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Anything left under the same name by an earlier run is wiped first.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const std::string p = File(name);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
