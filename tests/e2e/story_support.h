#pragma once

// The steps several stories share, and what they do outside the tills: read the mail a till
// sent and open its link as the browser on that computer would.

#include "support/escpos_raster.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace quorvel::e2e {

class TillProcess;

// From the sign-in screen through the registration form and its review, to the page that asks
// for the e-mail's link. The restaurant is "Harbour Cafe" in the United Kingdom, the owner Olivia.
void registerOwner(TillProcess& till, const QString& email);

// Opens the newest verification link the till mailed into its own mail folder and taps "I've
// Confirmed It".
void confirmFromMailFolder(TillProcess& till);

// A new restaurant's first gates: every day open from noon to midnight in the store hours card,
// saved; the sales records notice accepted; the menu import offer declined. Ends on the dashboard.
void openTheRestaurant(TillProcess& till);

// The link of the newest mail in the till's own mail folder (Documents/"Quorvel Mail") whose
// text contains `marker` ("/verify?", "/reset?"), waiting up to `ms` for it; empty when none came.
QString mailLink(const QString& tillFolder, const QString& marker, int ms = 20000);

// Opens `url` on the loopback mail server; the HTTP status (0 when no answer came).
int openLink(const QString& url);

using quorvel::testing::RasterBand;
using quorvel::testing::rasterBands;

// Processes events for `ms` (the test's own servers keep working meanwhile).
void pause(int ms);

}  // namespace quorvel::e2e
