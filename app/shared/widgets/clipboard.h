#pragma once

// The one way the app puts text on the clipboard: a provider of a small writer, so tests give a
// fake and never touch the desktop's clipboard.

#include "core/providers/provider.h"

#include <QString>

#include <memory>

namespace quorvel {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const QString& text) = 0;
};

// The system clipboard of the running application.
std::shared_ptr<Clipboard> systemClipboard();

extern const Provider<std::shared_ptr<Clipboard>> clipboardProvider;

}  // namespace quorvel
