// The legal documents' parser runs on the UI thread when a document opens. Figures, each beside
// running the five line patterns once over every line of the same text (the floor any
// line-pattern parser pays), measured interleaved in one run. Target: at most 3x.
// - a 1 MiB legal text: headings, clauses, bullets, a table, bold and italic runs;
// - a 100 KiB paragraph of lone stars, where a closing-star search per star would rescan it.
#include "features/legal/models/legal_markdown.h"

#include "interleaved.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

using namespace quorvel;

QString legalText() {
  const QString section = QStringLiteral(
      "## 4. Fees and taxes\n\n"
      "Fees, if any, are agreed **separately**. Tax rates in the app are set by *you*; check them against "
      "your own `tax` obligations.\n"
      "(a) The seller keeps records.\n(b) The customer pays on time.\n\n"
      "- The owner registers the restaurant and is responsible for everyone\n  the owner lets work in it.\n"
      "- Keep passwords to yourselves.\n\n"
      "| Detail | Why | How long |\n|---|---|---|\n| Name | to sign you in | while your account exists |\n\n---\n\n");
  QString text = QStringLiteral("# Terms of Service\n\nLast updated 12 October 2026.\n\n");
  const qsizetype size = bench::sized<qsizetype>(512 * 1024, 16 * 1024);
  while (text.size() < size) text += section;  // 1 MiB of UTF-16, 32 KiB in a smoke run
  return text;
}

QString loneStars() {
  QString text;
  while (text.size() < 50 * 1024) text += QStringLiteral("a *b");  // 100 KiB of UTF-16
  return text;
}

// The baseline: every trimmed line through the five patterns once.
qsizetype fivePatterns(const QString& text) {
  static const QRegularExpression patterns[] = {
      QRegularExpression(QStringLiteral("^(#{1,3})\\s+(.*)$")),
      QRegularExpression(QStringLiteral("^-{3,}$")),
      QRegularExpression(QStringLiteral("^[-*]\\s+(.*)$")),
      QRegularExpression(QStringLiteral("^\\([a-z0-9]{1,3}\\)\\s")),
      QRegularExpression(QStringLiteral("^\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?$")),
  };
  qsizetype matches = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    for (const QRegularExpression& pattern : patterns) matches += pattern.match(trimmed).hasMatch() ? 1 : 0;
  }
  return matches;
}

volatile qsizetype sink = 0;

void compare(const char* title, const QString& text, int operations) {
  bench::interleave(title, {"five line patterns, once over the text", [&] { sink = fivePatterns(text); }, {}},
                    {"parseLegalMarkdown", [&] { sink = qsizetype(parseLegalMarkdown(text).size()); }, {}}, 11,
                    operations, 3.0);
}

}  // namespace

int main() {
  compare("Parsing a 1 MiB legal text", legalText(), 2);
  compare("Parsing a 100 KiB paragraph of lone stars", loneStars(), 5);
  return bench::exitCode();
}
