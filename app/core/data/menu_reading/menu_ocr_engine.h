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

  // How far a page's text is turned clockwise from upright (0, 90, 180 or 270 degrees), by
  // tesseract's orientation model; 0 when the model is not installed or the page says too little
  // to be sure.
  int pageTurnDegrees(Pix* page);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  std::unique_ptr<tesseract::TessBaseAPI> orientation_;
  bool orientationTried_ = false;
};

}  // namespace quorvel
