#pragma once

#include "LineCase.h"

// Runs one case in the real window of this process (a QApplication must exist) and prints each
// step's figure on its own line as soon as it is known, "step value", so that a watchdog
// watching the output knows which step a stopped run was in:
//   ready                 the window is shown and active
//   show SECONDS          setText / setPlainText until the box has painted
//   focus SECONDS         focusing the box until it has painted with its cursor
//   idle PERCENT          main-thread CPU of the focused box left idle, in % of one core
//   blinks COUNT          the box's paints while idle: the cursor blinked, so idle was real
//   key SECONDS           one typed character until the box has painted
//   paste SECONDS         Ctrl+V into the empty, focused box until it has painted
// Returns the exit status.
int runInWindow(const LineCase& lineCase);
