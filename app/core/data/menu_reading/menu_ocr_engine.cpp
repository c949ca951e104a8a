#include "core/data/menu_reading/menu_ocr_engine.h"

#include "core/data/menu_reading/menu_page_reader.h"

namespace quorvel {

tesseract::TessBaseAPI& MenuOcrEngine::forPage() {
  if (!api_) {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // English with French beside it: menus print French dishes ("Crème brûlée"), whose accents the
    // English model alone misreads. Where the French model is not installed, English alone.
    if (api->Init(nullptr, kMenuOcrLanguages, tesseract::OEM_LSTM_ONLY) != 0 &&
        api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
      throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPhotoUnreadableText);
    api->SetVariable("debug_file", "/dev/null");
    api_ = std::move(api);
  }
  // Every word wherever it stands: the parser lays the page out itself, and automatic page
  // layout drops columns of prices set apart from their dishes. The previous page's re-reading
  // of prices left its own mode and character list behind.
  api_->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  api_->SetVariable("tessedit_char_whitelist", "");
  return *api_;
}

}  // namespace quorvel
