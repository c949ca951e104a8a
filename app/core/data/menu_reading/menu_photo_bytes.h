#pragma once

// Whether a photo's file holds the whole picture. A JPEG or PNG cut off in saving or sending
// still decodes, its missing part grey or black, and would give half a menu without a word.

#include <QByteArray>

namespace quorvel {

// False for a JPEG whose compressed data runs out before its end marker, or a PNG without its
// closing chunk; true for whole files and for other formats (their decoders refuse them).
bool menuPhotoComplete(const QByteArray& bytes);

}  // namespace quorvel
