#pragma once

// The till's picker of import pages: the system's file dialog (QML's FileDialog) and, as this
// till has no camera service, a camera that refuses. Tests override the provider with fakes.

#include "core/providers/provider.h"
#include "features/menu_import/services/menu_import_source_picker.h"

#include <memory>

namespace quorvel {

// The system's open-file dialog as QML's FileDialog over the window of the context item; the
// chosen files are read into memory.
class QmlMenuImportFileChooser final : public MenuImportFileChooser {
 public:
  QCoro::Task<std::vector<MenuImportChosenFile>> chooseFiles(QPointer<QQuickItem> context,
                                                             std::vector<std::string> extensions) override;
};

extern const Provider<std::shared_ptr<const MenuImportSourcePicker>> menuImportSourcePickerProvider;

}  // namespace quorvel
