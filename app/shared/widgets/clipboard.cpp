/*
 * Supplies the desktop clipboard behind the Clipboard interface, through a provider that a
 * container can read.
 */
#include "shared/widgets/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvel {
namespace {

class SystemClipboard final : public Clipboard {
 public:
  void setText(const QString& text) override {
    // The clipboard is looked up at each write; when there is none the text is dropped silently.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  }
};

}  // namespace

std::shared_ptr<Clipboard> systemClipboard() { return std::make_shared<SystemClipboard>(); }

const Provider<std::shared_ptr<Clipboard>> clipboardProvider{"clipboardProvider",
                                                              [](Ref&) { return systemClipboard(); }};

}  // namespace quorvel
