/*
 * Wraps text in a first-strong isolate when a scan of its code points finds a right-to-left
 * character or a bidi control. Existing controls are dropped while the text is copied between the
 * two marks. The UTF-8 overload converts, tests, and leaves the wrapping to the QString one.
 */
#include "core/format/bidi_isolate.h"

namespace quorvel {
namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool isBidiControl(char32_t code) {
  switch (QChar::direction(code)) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
      return true;
    default:
      return false;
  }
}

bool isRightToLeft(char32_t code) {
  switch (QChar::direction(code)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool needsIsolation(const QString& text) {
  for (const char32_t code : text.toUcs4()) {
    if (isRightToLeft(code) || isBidiControl(code))
      return true;
  }
  return false;
}

QString isolated(const QString& text) {
  if (!needsIsolation(text)) return text;
  QString inner;
  inner.reserve(text.size() + 2);
  inner.append(QChar(kFirstStrongIsolate));
  // Going by UTF-16 unit is enough here: the bidi controls all fit in one unit, so surrogate pairs
  // are copied intact.
  for (const QChar c : text)
    if (!isBidiControl(c.unicode())) inner.append(c);
  inner.append(QChar(kPopDirectionalIsolate));
  return inner;
}

std::string isolated(std::string_view text) {
  const QString wide = QString::fromUtf8(text.data(), qsizetype(text.size()));
  // Returns the original bytes, not the converted text, so malformed UTF-8 is not replaced on this
  // path.
  if (!needsIsolation(wide)) return std::string(text);
  return isolated(wide).toStdString();
}

}  // namespace quorvel
