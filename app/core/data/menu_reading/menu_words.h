#pragma once

// Words read from one menu page with their boxes, whichever way they were read (a PDF's text or
// OCR of a picture). Boxes are in the page's own units with the origin at the top left.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace quorvel {

struct MenuWord {
  std::string text;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double fontSize = 0;        // the printed size; 0 when unknown (the box height stands in)
  double confidence = 100;    // OCR's confidence from 0 to 100; text taken from a PDF is certain

  double size() const { return fontSize > 0 ? fontSize : height; }
  // A word of letters or figures, not a run of leader dots (whose boxes say nothing of the size
  // of the text).
  bool hasLettersOrFigures() const {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c >= 0x80; });
  }
};

struct MenuPageWords {
  double width = 0;
  double height = 0;
  std::vector<MenuWord> words;
};

}  // namespace quorvel
