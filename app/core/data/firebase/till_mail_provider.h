#pragma once

#include "core/data/firebase/till_mail.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"

namespace quorvel {

// Whether this till's account mails are files in Documents › Quorvel Mail (the embedded cloud has
// no mail relay) rather than mails a relay sends.
inline const Provider<bool> tillKeepsMailAsFilesProvider{"tillKeepsMailAsFilesProvider",
                                                         [](Ref& ref) { return cloud::TillMail::isRunning(*ref.watch(processStateProvider)); }};

}  // namespace quorvel
