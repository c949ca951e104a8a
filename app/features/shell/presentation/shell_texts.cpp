/*
 * Returns the shell's fixed English words for its QML properties; the close label is the
 * exception, taken from the shared kit's texts so that the two can't drift apart.
 */
#include "features/shell/presentation/shell_texts.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

QString ShellTexts::openNavigationMenu() { return QStringLiteral("Open navigation menu"); }
QString ShellTexts::noInternetConnection() { return QStringLiteral("No internet connection"); }
QString ShellTexts::notifications() { return QStringLiteral("Notifications"); }
QString ShellTexts::close() { return KitTexts::close(); }
QString ShellTexts::nothingNeedsAttention() { return QStringLiteral("Nothing needs attention."); }
QString ShellTexts::appName() { return QStringLiteral("Quorvel"); }
QString ShellTexts::endOfDay() { return QStringLiteral("End of Day"); }

}  // namespace quorvel
