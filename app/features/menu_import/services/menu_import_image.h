#pragma once

// A picked photo made into a bounded JPEG: upright by its EXIF orientation, at most 3000 pixels
// on the longer side, flattened over white, without metadata (no EXIF, so no location; no ICC
// profile; no comments), quality 84.

#include <QByteArray>
#include <QCoroTask>

#include <cstdint>
#include <optional>

namespace quorvel {

inline constexpr int kMenuPhotoLongestSide = 3000;
inline constexpr int kMenuPhotoJpegQuality = 84;
inline constexpr std::int64_t kMenuPhotoPixelLimit = 100'000'000;

// On the calling thread; none when the bytes are no image, or one over 100 megapixels (refused
// before decoding).
std::optional<QByteArray> prepareMenuImportImageNow(const QByteArray& bytes);
// The same on a background worker; the bytes are copied there and nothing is shared.
QCoro::Task<std::optional<QByteArray>> prepareMenuImportImage(QByteArray bytes);

}  // namespace quorvel
