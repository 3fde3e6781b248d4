/*
 * Turns the program's arguments into a CommandLine. Options are honoured until "--". The first
 * --version, --help or -h ends the scan at once, so anything after it is never looked at. The
 * first other argument becomes the file, and any later ones are kept as ignored files.
 */
#include "app/command_line.h"

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--version") {
      line.action = CommandLine::Action::PrintVersion;
      return line;
    } else if (options && (argument == "--help" || argument == "-h")) {
      line.action = CommandLine::Action::PrintUsage;
      return line;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      line.action = CommandLine::Action::UsageError;
      line.unknownOption = argument;
      return line;
    } else if (!line.file) {
      line.file = argument;
    } else {
      line.ignoredFiles.push_back(argument);
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: sonoquill [FILE]\n"
         "Paint a waveform with the mouse and hear it loop.\n"
         "\n"
         "  FILE        a 16-bit WAV file (mono or stereo, up to 48000 Hz) to open at start\n"
         "  --version   print the version and exit\n"
         "  -h, --help  print this help and exit\n";
}
