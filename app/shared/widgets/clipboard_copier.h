#pragma once

#include "shared/widgets/screen_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Puts `text` on the clipboard of `container` and shows `toast` as a success toast.
void copyWithToast(const QQuickItem* context, ProviderContainer* container, const QString& text, const QString& toast);

// A copy button's work in QML: the code on the clipboard and a success toast.
class ClipboardCopier : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ClipboardCopier(QObject* parent = nullptr) : ScreenModel(parent) {}

  // "<label> copied" after the text is on the clipboard.
  Q_INVOKABLE void copyLabelled(const QString& text, const QString& label);
};

}  // namespace quorvel
