#include "core/data/menu_reading/menu_page_reading.h"

#include "core/platform/app_modules.h"

namespace quorvel {
namespace {

// Loaded on the first reading, from whichever thread asks first; a failed load is tried again.
const MenuPageReading& menuPageReading() {
  static const MenuPageReading* const reading =
      reinterpret_cast<const MenuPageReading* (*)()>(appModuleEntry(kMenuReaderModule, kMenuReaderEntryPoint))();
  return *reading;
}

}  // namespace

MenuPagesRead readMenuPages(const std::vector<MenuPageFile>& files, std::chrono::steady_clock::time_point deadline) {
  return menuPageReading().readPages(files, deadline);
}

MenuPageWords recogniseMenuImage(const QImage& image, std::chrono::steady_clock::time_point deadline) {
  return menuPageReading().recogniseImage(image, deadline);
}

}  // namespace quorvel
