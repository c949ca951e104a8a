#pragma once

// One tesseract engine for every picture of a reading. Loading the models costs about a tenth of
// a page's recognition, so a menu of several photos (or scanned PDF pages) loads them once.
// Belongs to the reading thread; each page sets the engine up afresh for its sparse reading.

#include <tesseract/baseapi.h>

#include <memory>

namespace quorvel {

class MenuOcrEngine {
 public:
  // The engine, models loaded on the first call, set for sparse reading of a new page.
  // Throws MenuReadingError when no model loads.
  tesseract::TessBaseAPI& forPage();

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace quorvel
