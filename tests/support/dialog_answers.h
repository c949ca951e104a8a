#pragma once

// Answering the kit's dialogs as staff would, through their own buttons.

#include "shared/widgets/app_dialog.h"

#include <QQmlListReference>
#include <QQuickItem>
#include <QString>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>

namespace quorvel::testing {

// Waits until the dialog open over `screen` is the one titled `title` (a flow moves on in its own time).
inline bool dialogShowing(const QQuickItem* screen, const QString& title) {
  return QTest::qWaitFor(
      [&] {
        QObject* open = openDialogOf(screen);
        return open && open->property("title").toString() == title;
      },
      2000);
}

// Presses the open dialog's action at `index` as its button would (a question: 0 Cancel, 1 its confirm).
inline void pressDialogAction(QObject* dialog, int index) {
  ASSERT_NE(dialog, nullptr);
  QQmlListReference actions(dialog, "actions");
  ASSERT_LT(index, actions.count());
  QMetaObject::invokeMethod(dialog, "pressAction", Q_ARG(QVariant, QVariant::fromValue(actions.at(index))));
}

}  // namespace quorvel::testing
