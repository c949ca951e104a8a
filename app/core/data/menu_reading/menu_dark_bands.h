#pragma once

// Headings printed white on a dark band: OCR reads dark letters on light paper, and reads a
// band's white letters as noise or one run-together word. Such bands are turned light with
// their letters dark before the page is read.

#include <QImage>

namespace quorvel {

// Inverts, in a greyscale page, each dark rectangle clear of the page's edges that is wider
// than it is tall (a band behind a heading or a title). Returns how many it inverted.
int invertDarkMenuBands(QImage& gray);

}  // namespace quorvel
