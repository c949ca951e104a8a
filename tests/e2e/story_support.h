#pragma once

// What the stories do outside the tills: read the mail a till sent and open its link as the
// browser on that computer would.

#include <QString>

namespace quorvel::e2e {

// The link of the newest mail in the till's own mail folder (Documents/"Quorvel Mail") whose
// text contains `marker` ("/verify?", "/reset?"), waiting up to `ms` for it; empty when none came.
QString mailLink(const QString& tillFolder, const QString& marker, int ms = 20000);

// Opens `url` on the loopback mail server; the HTTP status (0 when no answer came).
int openLink(const QString& url);

// Processes events for `ms` (the test's own servers keep working meanwhile).
void pause(int ms);

}  // namespace quorvel::e2e
