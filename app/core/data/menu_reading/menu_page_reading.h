#pragma once

// The menu page reader lives in a module of its own beside the app library (menu_reader), so that
// poppler and tesseract load when a till first reads a menu rather than at every start. The module
// gives its functions through one entry point; readMenuPages and recogniseMenuImage call them.

#include "core/data/menu_reading/menu_page_reader.h"

#include <chrono>
#include <vector>

namespace quorvel {

struct MenuPageReading {
  MenuPagesRead (*readPages)(const std::vector<MenuPageFile>& files, std::chrono::steady_clock::time_point deadline);
  MenuPageWords (*recogniseImage)(const QImage& image, std::chrono::steady_clock::time_point deadline);
};

inline constexpr const char* kMenuReaderModule = "menu_reader";
// extern "C" const MenuPageReading* quorvel_menu_page_reading();
inline constexpr const char* kMenuReaderEntryPoint = "quorvel_menu_page_reading";

}  // namespace quorvel
