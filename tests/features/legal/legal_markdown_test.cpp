// The legal documents' Markdown subset: blocks, runs and the version line, as tables of
// written text against what it must give.
#include "features/legal/models/legal_markdown.h"
#include "features/legal/presentation/legal_span.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The flags after the text are bold, italic and code, in that order, and those left out are false.
LegalInline plain(const char* text) { return LegalInline{QString::fromUtf8(text)}; }
LegalInline bold(const char* text) { return LegalInline{QString::fromUtf8(text), true}; }
LegalInline italic(const char* text) { return LegalInline{QString::fromUtf8(text), false, true}; }
LegalInline code(const char* text) { return LegalInline{QString::fromUtf8(text), false, false, true}; }

// One line per block: "h2 Scope", "p ...", "ul one | two", "table A,B / 1,2", "hr"; runs printed.
QStringList outline(const std::vector<LegalBlock>& blocks) {
  QStringList lines;
  for (const LegalBlock& block : blocks) {
    if (const auto* h = std::get_if<LegalHeading>(&block)) {
      // The level goes in first and the heading text last, so a "%1" inside the text is left
      // alone.
      lines << QStringLiteral("h%1 %2").arg(h->level).arg(plainText(h->runs));
    } else if (const auto* p = std::get_if<LegalParagraph>(&block)) {
      lines << QStringLiteral("p ") + plainText(p->runs);
    } else if (const auto* b = std::get_if<LegalBullets>(&block)) {
      QStringList items;
      for (const auto& item : b->items) items << plainText(item);
      lines << QStringLiteral("ul ") + items.join(QStringLiteral(" | "));
    } else if (const auto* t = std::get_if<LegalTable>(&block)) {
      auto row = [](const std::vector<LegalRuns>& cells) {
        QStringList texts;
        for (const auto& cell : cells) texts << plainText(cell);
        return texts.join(QLatin1Char(','));
      };
      // The header is the first row even when it has no cells: a separator alone gives one empty
      // row, so its outline is "table " with the trailing space.
      QStringList rows{row(t->header)};
      for (const auto& body : t->rows) rows << row(body);
      lines << QStringLiteral("table ") + rows.join(QStringLiteral(" / "));
    } else {
      // The last branch takes whatever is left, so a new kind of block would print as hr until it
      // gets a branch of its own.
      lines << QStringLiteral("hr");
    }
  }
  return lines;
}

struct BlockCase {
  const char* name;
  const char* text;
  QStringList blocks;
};

// A line joins the paragraph before it unless it is blank or opens something new: "(b)" opens a
// paragraph, while "1." does not. An indented dash does not start a list: after an item it
// continues that item, and alone it is a paragraph.
TEST(LegalMarkdown, BlocksOfEachKind) {
  const BlockCase cases[] = {
      {"empty", "", {}},
      {"blank lines only", "\n   \n\t\n", {}},
      {"heading level 2", "## Scope", {"h2 Scope"}},
      {"four hashes are text", "#### Scope", {"p #### Scope"}},
      {"no space after hash", "#Scope", {"p #Scope"}},
      {"heading text trimmed", "#   Terms  ", {"h1 Terms"}},
      {"lines join into one paragraph", "First line\nsecond line", {"p First line second line"}},
      {"clause starts a paragraph", "The seller\n(b) The customer\n(12) More", {"p The seller", "p (b) The customer", "p (12) More"}},
      {"numbered line does not", "The seller\n1. The customer", {"p The seller 1. The customer"}},
      {"divider", "text\n---\nmore", {"p text", "hr", "p more"}},
      {"spaced dashes are a bullet", "- - -", {"ul - -"}},
      {"three stars stay text", "***", {"p ***"}},
      {"table with separator", "| A | B |\n|---|:---:|\n| 1 | 2 |", {"table A,B / 1,2"}},
      {"separator alone is empty", "|---|---|", {"table "}},
      {"ragged rows kept", "| A |\n| 1 | 2 | 3 |", {"table A / 1,2,3"}},
      {"bullet continuation", "- one\n  more\n- two", {"ul one more | two"}},
      {"indented bullet joins its item", "- one\n  - sub", {"ul one - sub"}},
      {"blank line splits lists", "- one\n\n- two", {"ul one", "ul two"}},
      {"indented bullet alone is text", "  - not a list", {"p - not a list"}},
      {"CRLF lines", "# T\r\nbody\r\n", {"h1 T", "p body"}},
  };
  for (const BlockCase& c : cases) {
    EXPECT_EQ(outline(parseLegalMarkdown(QString::fromUtf8(c.text))), c.blocks) << c.name;
  }
}

struct RunCase {
  const char* name;
  const char* text;
  LegalRuns runs;
};

// Runs are compared with their flags, so both styling and split points count. A mark that does not
// pair up stays in the text, but two backticks side by side do pair and leave an empty code run.
// Code inside bold keeps both flags, so one bold phrase becomes three runs.
TEST(LegalMarkdown, InlineRuns) {
  const RunCase cases[] = {
      {"bold and italic", "**bold** and *it*", {bold("bold"), plain(" and "), italic("it")}},
      {"unclosed bold", "**not closed", {plain("**not closed")}},
      {"spaced stars stay plain", "2 * 3 * 4", {plain("2 * 3 * 4")}},
      {"code keeps bars", "`a|b`", {code("a|b")}},
      {"empty code", "x``y", {plain("x"), code(""), plain("y")}},
      {"lone backtick", "it`s", {plain("it`s")}},
      {"code inside bold", "**a `b` c**",
       {bold("a "), LegalInline{QStringLiteral("b"), true, false, true}, bold(" c")}},
      {"star before space does not open", "a * b*", {plain("a * b*")}},
      {"underscores and links stay", "_x_ [y](z)", {plain("_x_ [y](z)")}},
      {"markup characters kept", "<b>&amp;</b>", {plain("<b>&amp;</b>")}},
  };
  for (const RunCase& c : cases) {
    EXPECT_EQ(parseLegalInline(QString::fromUtf8(c.text)), c.runs) << c.name;
  }
}

TEST(LegalMarkdown, TableCellsSplitBeforeRuns) {
  // The bar splits the cell first; each half keeps its lone backtick as text.
  const auto blocks = parseLegalMarkdown(QStringLiteral("| `a|b` |"));
  // The size checks end the test before an index can go out of range; std::get throws if the block
  // is not a table.
  ASSERT_EQ(blocks.size(), 1u);
  const auto& table = std::get<LegalTable>(blocks[0]);
  ASSERT_EQ(table.header.size(), 2u);
  EXPECT_EQ(table.header[0], LegalRuns{plain("`a")});
  EXPECT_EQ(table.header[1], LegalRuns{plain("b`")});
}

TEST(LegalMarkdown, PrintedForm) {
  // Set flags print as b, i and c ahead of the text. With none set, the space before the quote
  // still stands.
  EXPECT_EQ(printed(LegalInline{QStringLiteral("x"), true, true, true}), QStringLiteral("LegalInline(bic \"x\")"));
  EXPECT_EQ(printed(plain("y")), QStringLiteral("LegalInline( \"y\")"));
}

TEST(LegalMarkdown, VersionLineAmongFirstFourBlocks) {
  struct Case {
    const char* text;
    std::optional<const char*> line;
  };
  // In the third case the headings T, A, B and C use up the four blocks, so the line about the
  // update is the fifth and is not found. The last case shows that a keyword in capitals matches
  // and keeps its spelling.
  const Case cases[] = {
      {"Last updated 12 October", "Last updated 12 October"},
      {"# Terms\n\nVersion 3\n\nbody", "Version 3"},
      {"# T\n\n## A\n\n## B\n\n## C\n\nLast updated 12 October", std::nullopt},
      {"# T\n\nNothing here", std::nullopt},
      {"# Draft terms", std::nullopt},  // a heading is never the line
      {"EFFECTIVE from May", "EFFECTIVE from May"},
  };
  for (const Case& c : cases) {
    // The parsed blocks are a temporary that ends with this statement, so the returned line must
    // hold its own runs.
    const auto line = legalVersionLine(parseLegalMarkdown(QString::fromUtf8(c.text)));
    if (c.line) {
      ASSERT_TRUE(line.has_value()) << c.text;
      EXPECT_EQ(plainText(line->runs), QString::fromUtf8(*c.line)) << c.text;
    } else {
      EXPECT_FALSE(line.has_value()) << c.text;
    }
  }
}

TEST(LegalSpan, EscapesEveryRunBeforeStyling) {
  // Escaping has to come first, or the tags added for bold and code would be escaped along with
  // the text. The angle brackets in the bold run must show as characters, and the space ending the
  // first run is kept.
  const LegalRuns runs = {plain("a < b & "), bold("<i>"), code("x&y")};
  EXPECT_EQ(legalSpan(runs), QStringLiteral("a &lt; b &amp; <b>&lt;i&gt;</b><span style=\"background-color:#F5F7FA\">x&amp;y</span>"));
}

// Lone stars each look for a closing star; the search must not rescan the paragraph per star.
TEST(LegalMarkdown, LoneStarsStayLinear) {
  auto parseMillis = [](int size) {
    QString text;
    text.reserve(size * 2);
    for (int i = 0; i < size; ++i) text += QStringLiteral("*a");
    text += QLatin1Char(' ');
    // Started after the text is built, so that building it does not count towards the parse time.
    QElapsedTimer timer;
    timer.start();
    const auto blocks = parseLegalMarkdown(text);
    EXPECT_EQ(blocks.size(), 1u);
    return double(timer.nsecsElapsed()) / 1e6;
  };
  // The floor of 0.5 ms keeps a very quick or coarsely timed first run from inflating the ratio.
  // At the floor, the large text may take up to 0.5 * 30 = 15 ms.
  const double small = std::max(parseMillis(10'000), 0.5);
  const double large = parseMillis(80'000);
  // Eight times the text: linear work takes about eight times as long, quadratic sixty-four.
  EXPECT_LT(large / small, 30.0) << small << " ms then " << large << " ms";
}

}  // namespace
}  // namespace quorvel
