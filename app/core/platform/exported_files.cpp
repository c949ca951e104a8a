/*
 * Turns a file's byte count into short text in steps of 1024, so 1536 bytes read "1.5 KB".
 */
#include "core/platform/exported_files.h"

namespace quorvel {

QString ExportedFile::readableSize() const {
  if (sizeBytes < 1024) return QString::number(sizeBytes) + QStringLiteral(" B");
  if (sizeBytes < 1024 * 1024) return QString::number(double(sizeBytes) / 1024, 'f', 1) + QStringLiteral(" KB");
  return QString::number(double(sizeBytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

}  // namespace quorvel
