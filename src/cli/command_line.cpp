/*
 * Turns the argument list into a CommandLine in one pass. Each argument is first split at an '='
 * into option and attached value, then checked for repeats, then dispatched. Conversion options go
 * into `given`, loose arguments into `files`, and any value is taken from the '=' part or from the
 * next argument. At the end, a conversion goes through Checked, which matches the options, inputs
 * and output against that conversion. Without a conversion, conversion options are refused and the
 * first file is the one to open. --version and --help end parsing at once, and every usage error
 * comes back as Action::UsageError with `problem` set.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>

namespace cli {

namespace {

using Action = CommandLine::Action;

// `unknownOption` is set only when the option itself is unknown, so a caller can tell that case
// from a wrong value.
CommandLine UsageError(std::string problem, std::string unknownOption = "") {
  CommandLine line;
  line.action = Action::UsageError;
  line.problem = std::move(problem);
  line.unknownOption = std::move(unknownOption);
  return line;
}

// from_chars reads a leading minus for int, so the `value < 0` test is what refuses "-3". A
// leading '+', spaces, an empty string and out-of-range values all fail inside from_chars. The
// test `at != end` refuses a trailing part, so "12x" stops at 'x' and gives nullopt.
std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < 0) return std::nullopt;
  return value;
}

// A decimal number such as 1, 2.5 or 10.0.
std::optional<double> DecimalNumber(const std::string& text) {
  // With chars_format::fixed there is no exponent, so "1e1" stops at 'e' and fails the `at != end`
  // test, while "2.5" and "10.0" pass. The range is left to the caller.
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Gives nullopt for anything that is not one of the five conversions, so the same call both
// detects a conversion and names it.
std::optional<Action> ConversionOf(const std::string& argument) {
  if (argument == "--draw") return Action::Draw;
  if (argument == "--render") return Action::Render;
  if (argument == "--wavetable") return Action::Wavetable;
  if (argument == "--play") return Action::Play;
  if (argument == "--from-wavetable") return Action::FromWavetable;
  return std::nullopt;
}

// Checks a conversion's inputs and options once they are all read.
CommandLine Checked(CommandLine line, const std::vector<std::string>& given) {
  // Lists the options each conversion takes. "-o" is never put in `given`, so it is not checked
  // here; its presence is checked below.
  const auto allowed = [&](const std::string& option) {
    switch (line.action) {
      case Action::Draw:
        return option == "--second" || option == "--right";
      case Action::Render:
        return option == "--rate" || option == "--interval";
      case Action::Wavetable:
        return option == "--rate";
      case Action::Play:
        return option == "--rate" || option == "--with" || option == "--position";
      case Action::FromWavetable:
        return option == "--rate" || option == "--frame";
      default:
        return false;
    }
  };
  // Any action not named earlier falls to "--from-wavetable"; Checked is called only with one of
  // the five conversion actions.
  const std::string name = line.action == Action::Draw        ? "--draw"
                           : line.action == Action::Render    ? "--render"
                           : line.action == Action::Wavetable ? "--wavetable"
                           : line.action == Action::Play      ? "--play"
                                                              : "--from-wavetable";
  // The first option that does not fit, in the order given, is the one reported.
  for (const std::string& option : given) {
    if (!allowed(option)) return UsageError(option + " does not go with " + name);
  }
  // --render takes a second strip for the right channel; every other conversion takes exactly one
  // input.
  const std::size_t most = line.action == Action::Render ? 2 : 1;
  // The checks run in a fixed order: options, then the input count, then --play's strip, then -o.
  // With several faults, only the first one is reported.
  if (line.inputs.empty()) return UsageError(name + " needs an input file");
  if (line.inputs.size() > most) return UsageError("too many input files for " + name);
  if (line.action == Action::Play && line.pictures.empty()) {
    return UsageError("--play needs --with PICTURES.png");
  }
  if (line.output.empty()) return UsageError(name + " needs -o OUTPUT");
  // The instrument plays at the rate of today's sound devices unless told otherwise.
  if (line.action == Action::Play &&
      std::find(given.begin(), given.end(), "--rate") == given.end()) {
    // Only --play changes its rate when no --rate was given; every other conversion keeps the
    // field's 44100.
    line.rate = 48000;
  }
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options = true;
  std::optional<Action> conversion;
  std::vector<std::string> given;  // the conversion options used, to check against it
  std::vector<std::string> files;
  // Both "--rate 1" and "--rate=2" record "--rate", so the two spellings count as the same option.
  std::vector<std::string> seen;  // every option once: a second one is a mistake, not an override
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // "--rate=22050" reads as "--rate 22050".
    std::string argument = arguments[i];
    std::optional<std::string> attached;
    if (options && argument.rfind("--", 0) == 0 && argument.find('=') != std::string::npos) {
      attached = argument.substr(argument.find('=') + 1);
      argument.erase(argument.find('='));
    }
    const bool known = argument == "-o" || argument == "--second" || argument == "--right" ||
                       argument == "--rate" || argument == "--interval" || argument == "--with" ||
                       argument == "--position" || argument == "--frame";
    if (options && known) {
      if (std::find(seen.begin(), seen.end(), argument) != seen.end()) {
        return UsageError(argument + " is given more than once");
      }
      seen.push_back(argument);
    }
    const bool takesValue = argument == "-o" || argument == "--second" || argument == "--rate" ||
                            argument == "--interval" || argument == "--with" ||
                            argument == "--position" || argument == "--frame";
    // A value attached to an option that takes none is an error. The message says "takes no value"
    // for a known flag, --help, --version or a conversion (for example "--right=1" or "--draw=x").
    // For an unknown name it says "unknown option" with the whole text, as in "--foo=1".
    if (options && attached && !takesValue) {
      if (!known && !ConversionOf(argument) && argument != "--version" && argument != "--help") {
        return UsageError("unknown option " + arguments[i], arguments[i]);
      }
      return UsageError(argument + " takes no value");
    }
    // Without an attached value, this consumes the next argument by advancing `i`, whatever it
    // looks like. So "-o --right" takes "--right" as the output name. At the last argument it
    // gives nullopt.
    const auto value = [&]() -> std::optional<std::string> {
      if (attached) return attached;
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    // After "--", every later argument, even one starting with '-', goes to `files`.
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--version") {
      line.action = Action::PrintVersion;
      return line;
    } else if (options && (argument == "--help" || argument == "-h")) {
      line.action = Action::PrintUsage;
      if (!files.empty()) line.file = files.front();
      return line;
    } else if (options && ConversionOf(argument)) {
      // Any second conversion is refused, even a repeat of the same one ("--draw --draw"). The
      // `seen` check does not cover conversions, because they are not in `known`.
      if (conversion) {
        return UsageError(
            "one of --draw, --render, --wavetable, --play and --from-wavetable at a time");
      }
      conversion = ConversionOf(argument);
    } else if (options && argument == "-o") {
      const auto out = value();
      if (!out) return UsageError("-o needs a file name");
      line.output = *out;
    } else if (options && argument == "--second") {
      const auto n = value();
      const auto number = n ? WholeNumber(*n) : std::nullopt;
      if (!number) return UsageError("--second needs a whole number of seconds");
      line.second = *number;
      given.push_back(argument);
    } else if (options && argument == "--right") {
      line.right = true;
      given.push_back(argument);
    } else if (options && argument == "--rate") {
      const auto n = value();
      const auto number = n ? WholeNumber(*n) : std::nullopt;
      // A rate is a whole number from 100 to 48000, so "22050" passes and "99" or "48001" fail.
      if (!number || *number < 100 || *number > 48000) {
        return UsageError("--rate needs a rate from 100 to 48000 Hz");
      }
      line.rate = *number;
      given.push_back(argument);
    } else if (options && argument == "--interval") {
      const auto n = value();
      // The value is compared as text, so "010" or "10.0" are refused.
      if (!n || (*n != "10" && *n != "100")) return UsageError("--interval is 10 or 100");
      line.intervalMs = *n == "10" ? 10 : 100;
      given.push_back(argument);
    } else if (options && argument == "--with") {
      const auto strip = value();
      if (!strip) return UsageError("--with needs a picture strip");
      line.pictures = *strip;
      given.push_back(argument);
    } else if (options && argument == "--position") {
      const auto n = value();
      const auto number = n ? DecimalNumber(*n) : std::nullopt;
      // The negated range test also refuses NaN, since every comparison with NaN is false.
      if (!number || !(*number >= 1.0 && *number <= 10.0)) {
        return UsageError("--position needs a position from 1.0 to 10.0");
      }
      line.position = *number;
      given.push_back(argument);
    } else if (options && argument == "--frame") {
      const auto n = value();
      const auto number = n ? WholeNumber(*n) : std::nullopt;
      // A frame size of 0 is refused here, even though 0 in the field means the file's own size; 0
      // is reachable only by leaving --frame out.
      if (!number || *number < 1)
        return UsageError("--frame needs a frame size of 1 or more samples");
      line.frame = *number;
      given.push_back(argument);
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      return UsageError("unknown option " + argument, argument);
    } else {
      files.push_back(argument);
    }
  }
  // In a conversion, every loose argument becomes an input; Checked then limits how many there
  // are.
  if (conversion) {
    line.action = *conversion;
    line.inputs = std::move(files);
    return Checked(std::move(line), given);
  }
  // Without a conversion, any conversion option or -o is an error. The message names the first
  // conversion option used, or "-o" only when none was used. So "--rate 22050 a.wav" reports
  // "--rate goes with ...".
  if (!given.empty() || !line.output.empty()) {
    return UsageError((given.empty() ? std::string("-o") : given.front()) +
                      " goes with --draw, --render, --wavetable, --play or --from-wavetable");
  }
  // Files after the first are not opened; the caller gets them in `ignoredFiles` to mention them.
  if (!files.empty()) {
    line.file = files.front();
    line.ignoredFiles.assign(files.begin() + 1, files.end());
  }
  return line;
}

// The text must stay in step with what ParseCommandLine and Checked accept: the option lists, the
// ranges and the exit codes it promises.
std::string UsageText() {
  return "Usage: sonoquill [FILE]\n"
         "       sonoquill --draw IN.wav -o OUT.png [--second N] [--right]\n"
         "       sonoquill --render LEFT.png [RIGHT.png] -o OUT.wav [--rate HZ] [--interval "
         "10|100]\n"
         "       sonoquill --wavetable PICTURES.png -o OUT.wav [--rate HZ]\n"
         "       sonoquill --play SONG.mid --with PICTURES.png -o OUT.wav [--rate HZ]\n"
         "                 [--position P]\n"
         "       sonoquill --from-wavetable TABLE.wav|TABLE.wt -o STRIP.png [--rate HZ]\n"
         "                 [--frame N]\n"
         "Paint a waveform with the mouse and hear it loop.\n"
         "\n"
         "  FILE        a 16-bit WAV file (mono or stereo, up to 48000 Hz) to open at start\n"
         "  --draw      draw second N (default 0) of IN.wav into a strip of ten pictures, as\n"
         "              \"決定\" draws it: the left or only channel, or the right with --right\n"
         "  --render    make one second from picture strips, as \"生成\" makes it: mono from one\n"
         "              strip, stereo from two (default 44100 Hz, 100 msec interval)\n"
         "  --wavetable write a wavetable for synthesizers: ten frames of 2048 samples, frame k\n"
         "              from picture k (the cycle is HZ / 100 columns, default 44100 Hz); its\n"
         "              header always says 44100 Hz, whatever --rate is\n"
         "  --play      play a MIDI file (format 0 or 1) on the instrument of a strip's ten\n"
         "              cycles, read as --wavetable reads them, into 16-bit stereo (default\n"
         "              48000 Hz; position P from 1.0, picture 1, to 10.0, default 1.0)\n"
         "  --from-wavetable\n"
         "              draw a wavetable or single cycle (WAV of 8- to 32-bit PCM or float, or\n"
         "              .wt) into a strip of ten blank pictures, as its import draws it: one\n"
         "              cycle into picture 1, frame k into picture k, or from more than ten\n"
         "              frames ten spread from the first to the last; each frame one cycle of\n"
         "              HZ / 100 columns (default 44100 Hz). The frame size is the file's own\n"
         "              (a clm chunk \"<!>N\", the .wt header), else one cycle up to 4096\n"
         "              samples, 256 for 16384, 2048 for a multiple of 2048; --frame N gives it\n"
         "  --version   print the version and exit\n"
         "  -h, --help  print this help and exit\n"
         "\n"
         "A picture strip is a PNG image of 510 x 2400 pixels: picture k at rows 240k to\n"
         "240k + 239. A long option's value may also follow an equals sign (--rate=HZ); each\n"
         "option is given once. The conversions need no display; they exit 0 on success, 1\n"
         "with the reason on stderr on failure (no partial output is left), and 2 on a usage\n"
         "error.\n";
}

}  // namespace cli
