#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The families that carry the scripts a restaurant's names and notes are written in beyond the
// Latin, Greek and Cyrillic of the text and print fonts: Noto Sans Arabic, Hebrew and Devanagari
// (compiled in, regular and bold, loaded once on the first call), then Noto Sans CJK for Chinese,
// Japanese and Korean, from the system's fonts (Debian's fonts-noto-cjk): its 40 MB would cost
// the start about 300 ms to register, where the system's font cache already knows it.
// Listed as a family's substitutes they are its fallback in every style: an italic note falls
// back to a slanted regular face instead of to a system font's italic without the script (boxes).
// A bundled font that cannot be loaded is a broken build: std::runtime_error naming it.
QStringList scriptFallbackFamilies();

// Makes `family` fall back to `first` (its emoji font), then to the script families.
void insertScriptFallbacks(const QString& family, const QString& first);

}  // namespace quorvel
