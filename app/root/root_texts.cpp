/*
 * Supplies the window's fixed wording; the start-up line comes from AppStartup, so that its text
 * is kept in one place.
 */
#include "root/root_texts.h"

#include "core/config/app_startup.h"

namespace quorvel {

QString RootTexts::appName() { return QStringLiteral("Quorvel"); }
QString RootTexts::starting() { return AppStartup::startingText; }
QString RootTexts::pageNotFound() { return QStringLiteral("Page not found"); }
QString RootTexts::pageDoesNotExist() { return QStringLiteral("This page doesn't exist."); }
QString RootTexts::signingOut() { return QStringLiteral("Signing out..."); }

}  // namespace quorvel
