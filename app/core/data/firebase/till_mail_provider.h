#pragma once

#include "core/data/firebase/till_mail.h"
#include "core/providers/providers.h"

namespace quorvel {

// Whether this till's account mails are files in Documents › Quorvel Mail (the embedded cloud has
// no mail relay) rather than mails a relay sends.
inline const Provider<bool> tillKeepsMailAsFilesProvider{"tillKeepsMailAsFilesProvider",
                                                         [](Ref&) { return cloud::TillMail::isRunning(); }};

}  // namespace quorvel
