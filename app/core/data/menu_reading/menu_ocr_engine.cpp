#include "core/data/menu_reading/menu_ocr_engine.h"

#include "core/data/menu_reading/menu_page_reader.h"

#include <utility>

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

int MenuOcrEngine::pageTurnDegrees(Pix* page) {
  if (!std::exchange(orientationTried_, true)) {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) == 0) {
      api->SetVariable("debug_file", "/dev/null");
      api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
      orientation_ = std::move(api);
    }
  }
  if (!orientation_) return 0;
  orientation_->SetImage(page);
  int degrees = 0;
  float confidence = 0, scriptConfidence = 0;
  const char* script = nullptr;
  const bool found = orientation_->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
  orientation_->Clear();
  // Below this the model guesses among turns of a page with little text or none.
  constexpr float kSureOfTurn = 1.5F;
  if (!found || confidence < kSureOfTurn || degrees % 90 != 0) return 0;
  return ((degrees % 360) + 360) % 360;
}

}  // namespace quorvel
