/*
 * Parses legal text in two layers. `parseLegalMarkdown` walks the lines, decides which block each
 * one belongs to and gathers paragraph lines until something ends them; `parseLegalInline` then
 * splits the text of a block into bold, italic and code runs. Marks that do not pair up stay as
 * ordinary characters, so no input is rejected. The version line functions work on the finished
 * blocks.
 */
#include "features/legal/models/legal_markdown.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {

namespace {

// Five line patterns, applied to trimmed lines.
const QRegularExpression& headingPattern() {
  // Four hashes do not match, since whitespace must follow the first one to three.
  static const QRegularExpression re(QStringLiteral("^(#{1,3})\\s+(.*)$"));
  return re;
}
const QRegularExpression& dividerPattern() {
  static const QRegularExpression re(QStringLiteral("^-{3,}$"));
  return re;
}
const QRegularExpression& bulletPattern() {
  static const QRegularExpression re(QStringLiteral("^[-*]\\s+(.*)$"));
  return re;
}
const QRegularExpression& clausePattern() {
  // "(a) " and "(iii) " match; "(see note) " does not, because the bracket must close within three
  // characters.
  static const QRegularExpression re(QStringLiteral("^\\([a-z0-9]{1,3}\\)\\s"));
  return re;
}
const QRegularExpression& tableSeparatorPattern() {
  // Each cell needs at least three dashes, with optional colons: "|---|:---:|" is a separator,
  // "|--|" an ordinary row.
  static const QRegularExpression re(QStringLiteral("^\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?$"));
  return re;
}

// Each pattern is tried only on a line whose first character could begin it: an ordinary line of
// prose then costs no pattern match at all, which matters for a long paragraph on one line.
bool startsWithOneOf(const QString& trimmed, QLatin1StringView firsts) {
  return !trimmed.isEmpty() && firsts.contains(trimmed.front());
}

// Looks at the raw line as well, because a leading space marks a continuation of the item above,
// not a new bullet.
bool isBulletLine(const QString& line, const QString& trimmed) {
  return !line.startsWith(QLatin1Char(' ')) && startsWithOneOf(trimmed, QLatin1StringView("-*")) &&
         bulletPattern().match(trimmed).hasMatch();
}

// Only one outer bar is dropped at each end, so empty cells survive: "|a||" gives "a" and an empty
// cell. Rows are not padded to the header's width.
std::vector<LegalRuns> tableRow(const QString& line) {
  QString body = line;
  if (body.startsWith(QLatin1Char('|'))) body.remove(0, 1);
  if (body.endsWith(QLatin1Char('|'))) body.chop(1);
  std::vector<LegalRuns> cells;
  for (const QString& piece : body.split(QLatin1Char('|'))) cells.push_back(parseLegalInline(piece.trimmed()));
  return cells;
}

// Positions of stars that stand alone and follow no space, found once per text, so that finding
// the closing star for every opening one stays linear.
std::vector<qsizetype> closingStars(const QString& text) {
  std::vector<qsizetype> found;
  const qsizetype n = text.size();
  for (qsizetype k = 0; k < n; ++k) {
    if (text[k] != QLatin1Char('*')) continue;
    const bool nextStar = k + 1 < n && text[k + 1] == QLatin1Char('*');
    const bool previousStar = k > 0 && text[k - 1] == QLatin1Char('*');
    const bool previousSpace = k > 0 && text[k - 1] == QLatin1Char(' ');
    if (!nextStar && !previousStar && !previousSpace) found.push_back(k);
  }
  return found;
}

}  // namespace

QString printed(const LegalInline& run) {
  QString flags;
  if (run.bold) flags += QLatin1Char('b');
  if (run.italic) flags += QLatin1Char('i');
  if (run.code) flags += QLatin1Char('c');
  // Both values go in through one `arg` call, so a "%2" inside the text is left as written.
  return QStringLiteral("LegalInline(%1 \"%2\")").arg(flags, run.text);
}

QString plainText(const LegalRuns& runs) {
  QString text;
  for (const LegalInline& run : runs) text += run.text;
  return text;
}

// Makes one pass, cutting a run at each mark that counts. "Pay **now**" cuts at 4 and 9, giving
// plain "Pay " and bold "now". Empty text gives no runs.
LegalRuns parseLegalInline(const QString& text) {
  LegalRuns runs;
  const qsizetype n = text.size();
  const std::vector<qsizetype> stars = closingStars(text);
  std::size_t starCursor = 0;  // stars before position i are never asked for again
  // Another "**" exists at or after p exactly when p is at most the last one's position.
  const qsizetype lastPair = text.lastIndexOf(QStringLiteral("**"));
  // Plain characters are always a stretch of the text itself: [plainStart, i).
  qsizetype plainStart = 0;
  bool bold = false;
  bool italic = false;
  bool backticksAhead = true;
  // Uses the flags as they stand, so it must be called before a flag flips. An empty stretch adds
  // no run.
  auto emitPlain = [&](qsizetype end) {
    if (end > plainStart) runs.push_back(LegalInline{text.mid(plainStart, end - plainStart), bold, italic, false});
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (c == QLatin1Char('`') && backticksAhead) {
      const qsizetype close = text.indexOf(QLatin1Char('`'), i + 1);
      if (close < 0) {
        // No backtick follows, so every later one is ordinary too.
        backticksAhead = false;
        ++i;
        continue;
      }
      emitPlain(i);
      // Stars inside code are never read as marks, as `i` jumps past the closing backtick. The run
      // keeps the bold and italic around it.
      runs.push_back(LegalInline{text.mid(i + 1, close - i - 1), bold, italic, true});
      i = close + 1;
      plainStart = i;
      continue;
    }
    if (c == QLatin1Char('*') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
      // An opening pair needs another pair at `i + 2` or later; in "a ** b" there is none, so both
      // stars stay in the text. A closing pair needs nothing more.
      if (bold || lastPair >= i + 2) {
        emitPlain(i);
        bold = !bold;
        plainStart = i + 2;
      }
      // Steps over both stars either way, or the second would be taken for an italic mark.
      i += 2;
      continue;
    }
    if (c == QLatin1Char('*')) {
      bool switches = false;
      // To open, a star must touch the next character and have a closing star after it, so "2 * 3"
      // and "5*3" stay plain. To close, it must not follow a space.
      if (!italic) {
        if (i + 1 < n && text[i + 1] != QLatin1Char(' ')) {
          while (starCursor < stars.size() && stars[starCursor] < i + 1) ++starCursor;
          switches = starCursor < stars.size();
        }
      } else {
        switches = i > 0 && text[i - 1] != QLatin1Char(' ');
      }
      if (switches) {
        emitPlain(i);
        italic = !italic;
        plainStart = i + 1;
      }
      ++i;
      continue;
    }
    ++i;
  }
  emitPlain(n);
  return runs;
}

// Each branch moves `i` forward, which is what ends the loop. Every block other than a paragraph
// calls `flush` first, so the paragraph before it keeps its place in the order.
std::vector<LegalBlock> parseLegalMarkdown(const QString& text) {
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList lines = normalised.split(QLatin1Char('\n'));
  std::vector<LegalBlock> blocks;
  QStringList pending;
  // Lines are joined before the inline parse, so bold text may begin on one line and end on the
  // next.
  auto flush = [&] {
    if (pending.isEmpty()) return;
    blocks.emplace_back(LegalParagraph{parseLegalInline(pending.join(QLatin1Char(' ')))});
    pending.clear();
  };
  qsizetype i = 0;
  const qsizetype count = lines.size();
  while (i < count) {
    const QString& line = lines[i];
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
      flush();
      ++i;
      continue;
    }
    if (const auto heading = startsWithOneOf(trimmed, QLatin1StringView("#")) ? headingPattern().match(trimmed)
                                                                                 : QRegularExpressionMatch();
        heading.hasMatch()) {
      flush();
      blocks.emplace_back(LegalHeading{int(heading.capturedLength(1)), parseLegalInline(heading.captured(2).trimmed())});
      ++i;
      continue;
    }
    // Text directly above "---" stays a paragraph here, where common Markdown would turn it into a
    // heading.
    if (startsWithOneOf(trimmed, QLatin1StringView("-")) && dividerPattern().match(trimmed).hasMatch()) {
      flush();
      blocks.emplace_back(LegalDivider{});
      ++i;
      continue;
    }
    if (trimmed.startsWith(QLatin1Char('|'))) {
      flush();
      std::vector<std::vector<LegalRuns>> rows;
      // Takes the whole stretch of lines beginning with a bar. Separators are dropped wherever
      // they stand, and the first row left becomes the header even if no separator follows it.
      while (i < count && lines[i].trimmed().startsWith(QLatin1Char('|'))) {
        const QString row = lines[i].trimmed();
        if (!tableSeparatorPattern().match(row).hasMatch()) rows.push_back(tableRow(row));
        ++i;
      }
      LegalTable table;
      // A table made only of separator lines is still added, with no header and no rows.
      if (!rows.empty()) {
        table.header = std::move(rows.front());
        table.rows.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
      }
      blocks.emplace_back(std::move(table));
      continue;
    }
    if (isBulletLine(line, trimmed)) {
      flush();
      LegalBullets bullets;
      // A blank line ends the list, so bullets after it form a new one.
      while (i < count && isBulletLine(lines[i], lines[i].trimmed())) {
        QStringList item{bulletPattern().match(lines[i].trimmed()).captured(1).trimmed()};
        ++i;
        // Any indented line joins the item, even one with its own dash: "- a" then "  - b" becomes
        // the single item "a - b".
        while (i < count && lines[i].startsWith(QLatin1Char(' ')) && !lines[i].trimmed().isEmpty()) {
          item.push_back(lines[i].trimmed());
          ++i;
        }
        bullets.items.push_back(parseLegalInline(item.join(QLatin1Char(' '))));
      }
      blocks.emplace_back(std::move(bullets));
      continue;
    }
    // Only closes the paragraph before; the clause line then starts the next one, and plain lines
    // after it join it.
    if (startsWithOneOf(trimmed, QLatin1StringView("(")) && clausePattern().match(trimmed).hasMatch()) flush();
    pending.push_back(trimmed);
    ++i;
  }
  // Text may end without a blank line, leaving the last paragraph still pending.
  flush();
  return blocks;
}

// The limit counts blocks of every kind, so a heading and a divider at the top leave two places
// for paragraphs. The words match as substrings, and the earliest paragraph wins whichever word it
// holds.
std::optional<std::size_t> legalVersionLineIndex(const std::vector<LegalBlock>& blocks) {
  for (std::size_t k = 0; k < blocks.size() && k < 4; ++k) {
    const auto* paragraph = std::get_if<LegalParagraph>(&blocks[k]);
    if (!paragraph) continue;
    const QString lower = plainText(paragraph->runs).toLower();
    for (const char* word : {"draft", "version", "updated", "effective"}) {
      if (lower.contains(QLatin1String(word))) return k;
    }
  }
  return std::nullopt;
}

std::optional<LegalParagraph> legalVersionLine(const std::vector<LegalBlock>& blocks) {
  const auto index = legalVersionLineIndex(blocks);
  if (!index) return std::nullopt;
  // The index only ever points at a paragraph, so `std::get` cannot throw here.
  return std::get<LegalParagraph>(blocks[*index]);
}

}  // namespace quorvel
