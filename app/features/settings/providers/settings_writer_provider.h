#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace quorvel {

class SettingsWriter;

// Rebuilt when the restaurant or the online writer changes; follows the member through
// liveMemberReader, so a change of the record never rebuilds it.
extern const Provider<std::shared_ptr<SettingsWriter>> settingsWriterProvider;

}  // namespace quorvel
