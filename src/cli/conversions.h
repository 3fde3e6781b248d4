// The command line's conversions, run without a window: a file's second drawn into a picture
// strip ("--draw"), picture strips made into a second ("--render"), a strip made into a
// wavetable ("--wavetable"), a wavetable made elsewhere drawn into a strip
// ("--from-wavetable"), and a MIDI file played on the instrument of a strip's cycles ("--play").
// Each gives exactly what the windows' commands, or the instrument, give.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace cli {

// Runs the conversion `line` asks for. Returns the exit code: 0 done, 1 failed with a one-line
// reason on `err` and no output file left.
int RunConversion(const CommandLine& line, std::ostream& err);

}  // namespace cli
