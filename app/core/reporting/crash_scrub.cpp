#include "core/reporting/crash_scrub.h"

#include "core/format/unicode_white_space.h"
#include "core/platform/folder_roots.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

// The patterns are written in ECMAScript terms; three pieces of that syntax mean something else
// (or nothing) to PCRE2 and are spelt out here, shared by every pattern:
//  @WSC@  the till's white-space characters (Unicode spaces too), for use inside a class;
//  @WS@   the same as a class of its own;
//  @DOT@  ECMAScript's '.', which stops at every line terminator, not only at '\n'.
const QString kWhiteSpaceChars = QString::fromStdString(unicodeWhiteSpaceClassBody());

const QStringList kPersonalKeys = {"customerName", "customerPhone", "deliveryAddress", "createdByName",
                                   "paidByName",   "voidedByName",  "placeId"};
const QStringList kFreeTextKeys = {"note", "voidReason", "displayName", "name", "email"};
const QStringList kMoneyKeys = {"amount",       "bagFee",     "bagFeePerBag",    "basePrice", "deliveryFee",
                                "discountAmount", "discountPercent", "lineTotal", "priceDelta", "subtotal",
                                "taxAmount",    "total",      "totalAmount",     "totalPrice", "unitPrice"};
const QStringList kTopCollections = {"businesses",         "users",             "joinCodes", "errorReports",
                                     "signupErrorReports", "signupReportQuota", "shifts"};
const QStringList kKeptDocumentNames = {"setup",      "tableConfig", "closingTasks", "receiptLayout",
                                        "favourites", "aiImport",    "meta"};

QString joined(const QStringList& keys) { return keys.join(QLatin1Char('|')); }

// Fills in the shared pieces and the key lists (@PERSONAL@, @FREE@, @MONEY@, @TOP@, each joined by
// "|") and compiles once.
QRegularExpression compile(QString pattern) {
  pattern.replace(QLatin1String("@WSC@"), kWhiteSpaceChars);
  pattern.replace(QLatin1String("@WS@"), QLatin1Char('[') + kWhiteSpaceChars + QLatin1Char(']'));
  pattern.replace(QLatin1String("@DOT@"), QLatin1String(R"re([^\n\r\x{2028}\x{2029}])re"));
  pattern.replace(QLatin1String("@PERSONAL@"), joined(kPersonalKeys));
  pattern.replace(QLatin1String("@FREE@"), joined(kFreeTextKeys));
  pattern.replace(QLatin1String("@MONEY@"), joined(kMoneyKeys));
  pattern.replace(QLatin1String("@TOP@"), joined(kTopCollections));
  QRegularExpression expression(pattern);
  Q_ASSERT_X(expression.isValid(), "crash scrub", qPrintable(expression.errorString()));
  expression.optimize();
  return expression;
}

using Replacement = std::function<QString(const QRegularExpressionMatch&)>;

struct Step {
  QRegularExpression pattern;
  Replacement replacement;
};

QString replaceAll(const QString& text, const Step& step) {
  auto matches = step.pattern.globalMatch(text);
  if (!matches.hasNext()) return text;
  QString result;
  result.reserve(text.size());
  qsizetype copiedUpTo = 0;
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    result += QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
    result += step.replacement(match);
    copiedUpTo = match.capturedEnd();
  }
  result += QStringView(text).mid(copiedUpTo);
  return result;
}

Replacement fixed(QString marker) {
  return [marker = std::move(marker)](const QRegularExpressionMatch&) { return marker; };
}

// A cloud path reduced to its shape: collection names stay, document ids become "<id>".
QString pathShape(const QRegularExpressionMatch& match) {
  static const QRegularExpression separator(QStringLiteral("/|%2[Ff]"));
  static const QRegularExpression collectionName(QRegularExpression::anchoredPattern("[A-Za-z][A-Za-z0-9_]*"));
  const QStringList pieces = match.captured(2).split(separator, Qt::SkipEmptyParts);
  QStringList shape{match.captured(1)};
  bool documentPosition = true;
  for (const QString& piece : pieces) {
    const bool kept = documentPosition ? kKeptDocumentNames.contains(piece) : collectionName.match(piece).hasMatch();
    shape << (kept ? piece : QStringLiteral("<id>"));
    documentPosition = !documentPosition;
  }
  return shape.join(QLatin1Char('/'));
}

std::vector<Step> buildSteps() {
  const auto groupOneThen = [](QString marker) {
    return [marker = std::move(marker)](const QRegularExpressionMatch& m) { return m.captured(1) + marker; };
  };
  std::vector<Step> steps;
  // SQL statement parameters.
  steps.push_back({compile(R"re((Causing statement[\s\S]*?, parameters: )[\s\S]*)re"), groupOneThen("<removed>")});
  // The quoted source line of a format error and its caret line.
  steps.push_back({compile(R"re((FormatException[^\n]*)\n[^\n]*(\n[ \t]*\^)?)re"), groupOneThen("\n<source removed>")});
  // Personal and free-text fields in JSON.
  steps.push_back({compile(R"re("(@PERSONAL@|@FREE@)"@WS@*:@WS@*"(?:[^"\\\n]|\\@DOT@)*"?)re"),
                   [](const QRegularExpressionMatch& m) {
                     return QLatin1Char('"') + m.captured(1) + QStringLiteral(R"re(":"<removed>")re");
                   }});
  // Personal fields in a printed map.
  steps.push_back({compile(R"re((?<![\w"])(@PERSONAL@): (?:(?!, \w+: )[^}\n])*)re"), groupOneThen(": <removed>")});
  // Free-text fields in a printed map, right after "{" or "," and at most one space. PCRE2 wants
  // look-behinds of fixed length, so "[{,] ?" is written as two alternatives.
  steps.push_back({compile(R"re((?<=[{,]|[{,] )(@FREE@): (?:(?!, \w+: )[^}\n])*)re"), groupOneThen(": <removed>")});
  // E-mail addresses.
  steps.push_back({compile(R"re([A-Za-z0-9._+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})re"),
                   fixed(QStringLiteral("<email>"))});
  // Money fields, JSON or printed: the key keeps its quotes and separator.
  steps.push_back(
      {compile(R"re((?<![\w$])("?)(@MONEY@)\1(@WS@*[:=]@WS@*)(?:"(?:[^"\\\n]|\\@DOT@)*"?|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?))re"),
       [](const QRegularExpressionMatch& m) {
         return m.captured(1) + m.captured(2) + m.captured(1) + m.captured(3) + QStringLiteral("<amount>");
       }});
  // Cloud document paths, plain or URL-encoded.
  steps.push_back(
      {compile(R"re((?:(?<=documents/)|(?<=/o/)|(?<![\w/.%\-]))(@TOP@)((?:(?:/|%2[Ff])[^@WSC@/%"'`,;:()\[\]{}<>]*[^@WSC@/%"'`,;:()\[\]{}<>.])+))re"),
       pathShape});
  // Sales file paths, side files included.
  steps.push_back({compile(R"re([^@WSC@"']*ledger\.sqlite[^@WSC@"']*)re"), fixed(QStringLiteral("<ledger file>"))});
  // Phone numbers.
  steps.push_back({compile(R"re((?<![\w+])(?:\+\d|\(?0)(?:[@WSC@\-()]{0,2}\d){9,14}(?![\w]))re"),
                   fixed(QStringLiteral("<phone>"))});
  // Amounts with a currency sign or code.
  steps.push_back(
      {compile(R"re((?<![\w.$])-?[\x{A3}\x{20AC}$]@WS@?-?\d+(?:,\d{3})*(?:\.\d+)?)re"
               R"re(|\b(?:GBP|EUR|USD|CAD)@WS@?-?\d+(?:,\d{3})*(?:\.\d+)?)re"
               R"re(|(?<![\w.])-?\d+(?:,\d{3})*(?:\.\d+)?@WS@?(?:GBP|EUR|USD|CAD)\b)re"),
       fixed(QStringLiteral("<amount>"))});
  // Plain amounts with two decimals.
  steps.push_back({compile(R"re((?<![\w.])-?\d{1,9}\.\d{2}(?![\w.]))re"), fixed(QStringLiteral("#.##"))});

  // Credentials, last. Earlier steps may have replaced pieces of a secret, so the value shapes
  // take in markers; every value is replaced whole, up to its delimiter.
  // Authorization and cookie headers (any letter case), plain, printed or JSON: the scheme stays.
  steps.push_back(
      {compile(R"re((?<![\w\-])("?)((?i:(?:proxy-)?authorization|(?:set-)?cookie))\1(@WS@*[:=]@WS@*"?))re"
               R"re((?:((?i:bearer|basic|digest|negotiate))@WS@+)?(?:(?!, [\w\-]+: )[^\r\n"}])*)re"),
       [](const QRegularExpressionMatch& m) {
         const QString scheme = m.capturedLength(4) > 0 ? m.captured(4) + QLatin1Char(' ') : QString();
         return m.captured(1) + m.captured(2) + m.captured(1) + m.captured(3) + scheme + QStringLiteral("<removed>");
       }});
  // Bearer tokens anywhere else.
  steps.push_back({compile(R"re(\b((?i:bearer))@WS@+[A-Za-z0-9\-._~+/<>#]+=*)re"), groupOneThen(" <removed>")});
  // ID tokens (JWTs).
  steps.push_back({compile(R"re((?<![A-Za-z0-9_\-])eyJ[A-Za-z0-9_\-]{8,}[^@WSC@"'&,;()\[\]{}]*)re"),
                   fixed(QStringLiteral("<token>"))});
  // The names of secret fields, headers and query parameters.
  const QString secretNames = QStringLiteral(
      R"re((?i:[A-Za-z_]*password|[\w\-]*secret[\w\-]*|\w*token|[\w\-]*signature|(?:x-[\w\-]*)?api[\-_]?key|\w*sess(?:ion)?[\-_]?id))re");
  // Query values and form fields after "?" or "&", and "key=" opening a form body: URL-encoded,
  // so they end at white space.
  steps.push_back({compile(QStringLiteral(R"re(([?&](?:(?i:key)|%1)=)[^&@WSC@"'#]+)re").arg(secretNames)),
                   groupOneThen("<removed>")});
  steps.push_back({compile(R"re(((?:^|(?<=[@WSC@"'(]))(?i:key)=)[^&@WSC@"'#]+)re"), groupOneThen("<removed>")});
  // Secret fields, JSON, printed or assigned: a quoted value to its closing quote, a bare one to
  // the end of its field (the next ", name: ", "&", "}" or "]", or the line's end), spaces and all.
  steps.push_back(
      {compile(QStringLiteral(R"re((?<![\w\-?&])("?)(%1)\1(@WS@*[:=]@WS@*))re"
                              R"re((?:(")(?:[^"\\\n]|\\@DOT@)*"?|(?:(?!, [\w\-]+[:=] ?)[^\r\n"&}\]])+))re")
                   .arg(secretNames)),
       [](const QRegularExpressionMatch& m) {
         const QString marker = m.capturedLength(4) > 0 ? QStringLiteral(R"re("<removed>")re") : QStringLiteral("<removed>");
         return m.captured(1) + m.captured(2) + m.captured(1) + m.captured(3) + marker;
       }});
  return steps;
}

const std::vector<Step>& steps() {
  static const std::vector<Step> built = buildSteps();
  return built;
}

// PCRE2 refuses a subject with a lone surrogate and matches nothing in it, which would let the
// whole text through unscrubbed; such code units become U+FFFD first.
QString withValidSurrogates(const QString& text) {
  QString result = text;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const QChar c = result.at(i);
    if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      result[i] = QChar::ReplacementCharacter;
    }
  }
  return result;
}

QString withoutTrailingSeparators(QString path) {
  while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) path.chop(1);
  return path;
}

// A folder as texts may spell it: either separator (Windows paths ignore case). None for an
// empty or "/" folder, which would mark every path.
std::vector<QString> spellings(const QString& path) {
  const QString root = withoutTrailingSeparators(path.trimmed());
  if (root.size() < 2) return {};
  const QString forward = QString(root).replace(QLatin1Char('\\'), QLatin1Char('/'));
  return {forward, QString(forward).replace(QLatin1Char('/'), QLatin1Char('\\'))};
}

// Replaces the folder only where its name ends ("/home/ann" is not the start of "/home/anna").
QString withFolderMarker(QString text, const QString& folder, const QString& marker) {
  const auto letter = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'); };
  // A longer name goes on after the folder's: a letter, or a full stop that a letter follows.
  const auto nameGoesOn = [&](qsizetype end) {
    if (end >= text.size()) return false;
    if (letter(text.at(end))) return true;
    return text.at(end) == QLatin1Char('.') && end + 1 < text.size() && letter(text.at(end + 1));
  };
  for (qsizetype at = text.indexOf(folder, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(folder, at, Qt::CaseInsensitive)) {
    const qsizetype end = at + folder.size();
    if (nameGoesOn(end)) {
      at = end;
      continue;
    }
    text.replace(at, folder.size(), marker);
    at += marker.size();
  }
  return text;
}

QString withFolderMarkers(QString text, const ScrubFolders& folders) {
  std::vector<std::pair<QString, QString>> roots;
  for (const auto& [path, marker] : {std::pair{folders.applicationSupport, QStringLiteral("<app-support>")},
                                     std::pair{folders.documents, QStringLiteral("<documents>")}}) {
    for (const QString& spelling : spellings(path)) roots.emplace_back(spelling, marker);
  }
  // A folder inside another is replaced first.
  std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [root, marker] : roots) text.replace(root, marker, Qt::CaseInsensitive);
  // Then whatever else lies under the user's home folder, which is named after the person.
  for (const QString& spelling : spellings(folders.home)) text = withFolderMarker(text, spelling, QStringLiteral("<home>"));
  return text;
}

QString folderOrNothing(const FolderRoots& roots, QString (FolderRoots::*folder)() const) {
  try {
    return (roots.*folder)();
  } catch (const std::exception&) {
    return {};  // a device without such a folder has no path of it to hide
  }
}

}  // namespace

QString scrubForCrashReport(const QString& text, const ScrubFolders& folders) {
  QString result = withFolderMarkers(withValidSurrogates(text), folders);
  for (const Step& step : steps()) result = replaceAll(result, step);
  return result;
}

QString scrubForCrashReport(const QString& text, const FolderRoots& roots) {
  return scrubForCrashReport(text, ScrubFolders{folderOrNothing(roots, &FolderRoots::applicationSupport),
                                                folderOrNothing(roots, &FolderRoots::documents), QDir::homePath()});
}

}  // namespace quorvel
