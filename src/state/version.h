// The program's version, as the build names it (the project's version in CMakeLists.txt).
#pragma once

#include <string>

// "Sonoquill version 1.03": the version label, the version item and --version show it.
std::string ProgramVersionText();
