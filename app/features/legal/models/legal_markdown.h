#pragma once

// The small Markdown subset of the legal documents: headings (#, ##, ###), paragraphs (a clause
// line such as "(a) " starts a new one), bullet lists with indented continuations, tables and
// dividers; inline **bold**, *italic* and `code`. Pure: any text gives some blocks.

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

struct LegalInline {
  QString text;
  bool bold = false;
  bool italic = false;
  bool code = false;
  bool operator==(const LegalInline&) const = default;
};
using LegalRuns = std::vector<LegalInline>;

// "LegalInline(bi \"text\")": the set flags' letters in the order b, i, c.
QString printed(const LegalInline& run);

struct LegalHeading {
  int level = 1;
  LegalRuns runs;
  bool operator==(const LegalHeading&) const = default;
};
struct LegalParagraph {
  LegalRuns runs;
  bool operator==(const LegalParagraph&) const = default;
};
struct LegalBullets {
  std::vector<LegalRuns> items;
  bool operator==(const LegalBullets&) const = default;
};
struct LegalTable {
  std::vector<LegalRuns> header;  // empty for an empty table
  std::vector<std::vector<LegalRuns>> rows;
  bool operator==(const LegalTable&) const = default;
};
struct LegalDivider {
  bool operator==(const LegalDivider&) const = default;
};
using LegalBlock = std::variant<LegalHeading, LegalParagraph, LegalBullets, LegalTable, LegalDivider>;

std::vector<LegalBlock> parseLegalMarkdown(const QString& text);
LegalRuns parseLegalInline(const QString& text);
// The first paragraph among the first four blocks that mentions "draft", "version", "updated" or
// "effective" (any case); its index in `blocks`.
std::optional<std::size_t> legalVersionLineIndex(const std::vector<LegalBlock>& blocks);
std::optional<LegalParagraph> legalVersionLine(const std::vector<LegalBlock>& blocks);
QString plainText(const LegalRuns& runs);

}  // namespace quorvel
