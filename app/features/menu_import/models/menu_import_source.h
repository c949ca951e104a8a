#pragma once

// The pages picked for one import: up to 8 prepared photos, or one PDF as picked.

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class MenuImportSourceType { photo, pdf };

// Where the source dialog's owner wants the pages from.
enum class MenuImportStartAction { camera = 0, file = 1, previous = 2 };

// "photo" or "pdf": sent to the reading function and stored in the import history.
std::string_view menuImportSourceTypeName(MenuImportSourceType type);

struct MenuImportPickedFile {
  std::string name;       // shown to the owner; a photo's picked name with ".jpg"
  QByteArray bytes;       // as uploaded: the prepared JPEG, or the PDF as picked
  std::string mimeType;   // "image/jpeg" or "application/pdf"
  bool optimized = false;  // the prepared JPEG is smaller than the picked file

  bool operator==(const MenuImportPickedFile&) const = default;
};

struct MenuImportPickedSource {
  MenuImportSourceType sourceType = MenuImportSourceType::photo;
  std::vector<MenuImportPickedFile> files;  // page order; a PDF source holds exactly one

  bool operator==(const MenuImportPickedSource&) const = default;
};

}  // namespace quorvel
