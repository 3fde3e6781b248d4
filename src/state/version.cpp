/*
 * Prefixes the program label to the version string the build defines.
 */
#include "state/version.h"

std::string ProgramVersionText() {
  return std::string("Sonoquill version ") + SONOQUILL_VERSION;
}
