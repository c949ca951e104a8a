#pragma once

// The one way into the menu import from the Menu page. `start` takes only the page that starts
// it: the flow finds the provider container and the toast layer through that item, and does
// nothing more once the item is gone. It shows its own outcome. Until the import is built here it
// only says so.

#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorotask.h>

namespace quorvel {

class MenuImportFlow {
 public:
  static QCoro::Task<void> start(QPointer<QQuickItem> context);
};

}  // namespace quorvel
