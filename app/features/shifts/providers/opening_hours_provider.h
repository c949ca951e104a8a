#pragma once

#include "core/providers/provider.h"
#include "features/shifts/models/opening_hours.h"

namespace quorvel {

// The current restaurant's store hours: the settings' once they are known (kept on the device
// when complete), else the device copy, else unknown with the settings' error if they failed.
extern const Provider<OpeningHours> openingHoursProvider;

}  // namespace quorvel
