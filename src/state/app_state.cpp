/*
 * Builds the program-wide state's text fields and zeroes both block copies on request.
 */
#include "state/app_state.h"

#include "state/version.h"

AppState::AppState()
    : VersionText(ProgramVersionText()),
      CreditText("\r\nDrawn and voiced by the Sonoquill developers."),
      SaveFileName("NoName") {}

void ClearBlockSamples(AppState& app) {
  for (BlockCopy& copy : app.BlockSamples) copy.fill(0);
}
