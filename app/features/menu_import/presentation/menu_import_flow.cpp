#include "features/menu_import/presentation/menu_import_flow.h"

#include "shared/widgets/app_notify.h"

namespace quorvel {

QCoro::Task<void> MenuImportFlow::start(QPointer<QQuickItem> context) {
  if (context) showAppInfo(context, QStringLiteral("Menu import isn't available on this till yet."));
  co_return;
}

}  // namespace quorvel
