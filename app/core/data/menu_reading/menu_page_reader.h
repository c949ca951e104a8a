#pragma once

// Reads the words of menu pages (photos or one PDF) with their boxes, through library calls
// only: poppler for a PDF's text, tesseract (English and French) for photos and for PDF pages
// that carry no usable text. Runs on a worker from bytes the caller copied; slow work stops at
// the deadline.

#include "core/data/menu_reading/menu_words.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class QImage;

namespace quorvel {

inline constexpr std::int64_t kMenuPageByteLimit = 52'428'800;
inline constexpr std::int64_t kMenuImportByteLimit = 104'857'600;
inline constexpr std::int64_t kMenuImagePixelLimit = 100'000'000;
inline constexpr int kMenuPdfPageLimit = 30;
inline constexpr int kMenuOcrDpi = 300;
// OCR's models: English, and French for the dishes menus print in French.
inline constexpr const char* kMenuOcrLanguages = "eng+fra";
inline constexpr int kMenuOcrSideLimit = 4000;
// At most this many blots of ink a page's sparse reading skipped are read again as prices.
inline constexpr int kMenuInkRereadLimit = 300;

inline constexpr const char* kMenuPdfUnreadableText =
    "This PDF couldn't be read. Save it again without a password, or use photos.";
inline constexpr const char* kMenuPhotoUnreadableText = "This photo couldn't be read. Use a JPEG or PNG photo.";
inline constexpr const char* kMenuPhotoIncompleteText =
    "This photo is incomplete: part of the picture is missing. Take it again or choose another copy.";
inline constexpr const char* kMenuNoTextText = "No menu text was found on these pages. Use sharper photos or a PDF with text.";
inline constexpr const char* kMenuTooSlowText = "Reading the menu took too long. Use fewer pages and try again.";
inline constexpr const char* kMenuFirstPagesText = "Only the first 30 pages were read.";

// A page the reader refuses, with the text staff see.
class MenuReadingError : public std::runtime_error {
 public:
  enum class Kind { unreadable, timedOut };
  MenuReadingError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

struct MenuPageFile {
  QByteArray bytes;
  std::string mimeType;  // "application/pdf" for a PDF; any image type otherwise
};

struct MenuPagesRead {
  std::vector<MenuPageWords> pages;
  std::vector<std::string> warnings;  // about the whole menu (pages left unread)
};

// Throws MenuReadingError: an unreadable page, no menu text on any page, or the deadline passed.
MenuPagesRead readMenuPages(const std::vector<MenuPageFile>& files, std::chrono::steady_clock::time_point deadline);

// The words of one picture by OCR, in its pixels (decoded images only; used for photos and for
// rendered PDF pages).
MenuPageWords recogniseMenuImage(const QImage& image, std::chrono::steady_clock::time_point deadline);

}  // namespace quorvel
