// What the program is asked to do on its command line:
//   sonoquill [FILE]        start; open FILE as "開く..." does
//   sonoquill --version     print the version text
//   sonoquill -h | --help   print the usage
// "--" ends the options. A second file and any after it are ignored, with a word on stderr.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  enum class Action { Run, PrintVersion, PrintUsage, UsageError };
  Action action = Action::Run;
  std::optional<std::string> file;
  std::vector<std::string> ignoredFiles;
  std::string unknownOption;  // for UsageError
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The short usage that --help prints, and an unknown option prints on stderr.
std::string UsageText();
