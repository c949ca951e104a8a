/*
 * Turns a tap into the next count: with 2 selected, tapping 2 gives 0 and tapping 3 gives 3.
 */
#include "shared/widgets/app_stepper.h"

namespace quorvel {

int bagCountAfterTap(int current, int tapped) { return tapped == current ? 0 : tapped; }

}  // namespace quorvel
