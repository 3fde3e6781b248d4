// The benchmarks' main: Google Benchmark's own, with where the run happened added to the context
// it prints first (and writes into a JSON report), so that figures from two machines can be told
// apart. The lines come from bench/machine_info.sh, about the folder the benchmarks write to.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Each "key: value" line of the script becomes a context entry; a missing script adds nothing.
void AddMachineContext() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string command =
      Quoted(SONOQUILL_MACHINE_INFO) + " " + Quoted(tmp != nullptr ? tmp : "/tmp") + " 2>/dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return;
  std::array<char, 1024> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), out) != nullptr) {
    std::string text = line.data();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t colon = text.find(": ");
    if (colon == std::string::npos) continue;
    benchmark::AddCustomContext(text.substr(0, colon), text.substr(colon + 2));
  }
  ::pclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  AddMachineContext();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
