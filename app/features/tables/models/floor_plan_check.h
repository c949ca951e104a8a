#pragma once

// The server's side of a floor-plan save: the draft's changes checked against the plan as the
// server holds it now, and the plan they make. A change is applied only over the item exactly as
// the editor first saw it, so two tills editing the layout at once can't overwrite each other.

#include "features/tables/models/floor_plan.h"
#include "features/tables/models/floor_plan_draft.h"

namespace quorvel {

// The plan after the changes; a FriendlyMessageException on the first problem ("The floor plan
// changed on another device." unless another text says more).
FloorPlan applyFloorPlanChanges(const FloorPlan& server, const FloorPlanChanges& changes);

}  // namespace quorvel
