#pragma once

// The accounts and documents a load run needs, made straight in the database (as an instance
// would make them, with the cheapest password hash: the run measures serving, not sign-up):
// per restaurant an owner and one active staff member allowed to change tables, and the tables
// every device listens to. Devices sign in as the member (the first device as the owner).

#include "load_device.h"

#include <QString>

#include <string>
#include <vector>

namespace quorvel::load {

// One identity per device, restaurant by restaurant.
std::vector<DeviceIdentity> makeRestaurants(const std::string& database, const QString& signingKeyFile,
                                            int restaurants, int devicesPerRestaurant);

}  // namespace quorvel::load
