// What the program is asked to do on its command line:
//   sonoquill [FILE]        start; open FILE as "開く..." does
//   sonoquill --version     print the version text
//   sonoquill -h | --help   print the usage
// and, without a window, one of five conversions:
//   sonoquill --draw IN.wav -o OUT.png [--second N] [--right]
//   sonoquill --render LEFT.png [RIGHT.png] -o OUT.wav [--rate HZ] [--interval 10|100]
//   sonoquill --wavetable PICTURES.png -o OUT.wav [--rate HZ]
//   sonoquill --play SONG.mid --with PICTURES.png -o OUT.wav [--rate HZ] [--position P]
//   sonoquill --from-wavetable TABLE.wav|TABLE.wt -o STRIP.png [--rate HZ] [--frame N]
// An option's value may also follow an equals sign ("--rate=22050"); each option is given once,
// a second one being a usage error rather than a silent override. "--" ends the options. A second
// file to start with and any after it are ignored, with a word on stderr.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct CommandLine {
  enum class Action {
    Run,
    PrintVersion,
    PrintUsage,
    UsageError,
    Draw,
    Render,
    Wavetable,
    Play,
    FromWavetable
  };
  Action action = Action::Run;
  std::optional<std::string> file;
  std::vector<std::string> ignoredFiles;
  std::string unknownOption;  // for UsageError, when an option is unknown
  std::string problem;        // for UsageError: what is wrong, in a few words

  // The conversions' inputs and settings.
  std::vector<std::string> inputs;
  std::string output;
  int second = 0;
  bool right = false;
  int rate = 44100;  // 48000 for --play unless --rate says otherwise
  int intervalMs = 100;
  std::string pictures;   // --play's strip (--with)
  double position = 1.0;  // --play's place among the ten pictures, 1.0 to 10.0
  int frame = 0;          // --from-wavetable's frame size (--frame); 0 for the file's own
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage that --help prints, and a usage error prints on stderr.
std::string UsageText();

}  // namespace cli
