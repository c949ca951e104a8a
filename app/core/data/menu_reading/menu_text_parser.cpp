#include "core/data/menu_reading/menu_text_parser.h"

#include "core/data/firestore/value.h"
#include "core/data/menu_reading/menu_page_layout.h"
#include "core/data/menu_reading/menu_price_token.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

namespace quorvel {

namespace {

struct ParsedToken {
  std::string text;
  std::optional<std::int64_t> pence;
  double confidence = 100;
  double left = 0;  // the printed word's edges: a word split at its leaders shares them
  double right = 0;
  double size = 0;     // of the word it was read from
  double printed = 0;  // as printed, or as its letters' box shows it
  bool measure = false;  // a drink's measure or its unit ("175ml", "1 pint"): part of the name
};

struct ParsedLine {
  std::vector<ParsedToken> tokens;
  double top = 0;
  double bottom = 0;
  double size = 0;
  double tallest = 0;  // the largest word: the measure of blanks within the line
  double printedSize = 0;  // the measure of headings: as printed, or as the letters' boxes show it
  bool sizesPrinted = false;  // the words carry their printed sizes (a PDF's text)
  bool leaders = false;  // dots lead from the name to the price, however far apart
};

struct ParsedChoice {
  std::string name;
  bool required = false;
  bool multi = false;
  std::vector<std::pair<std::string, double>> answers;
};

struct ParsedDish {
  std::string name;
  std::string category;
  std::optional<std::int64_t> pence;
  std::string description;
  std::vector<ParsedChoice> choices;
  std::vector<std::string> warnings;
  double nameSize = 0;
  double namePrinted = 0;  // the name's size as printed, or as its letters show it
  bool doubtful = false;
  bool priceInDoubt = false;
  bool pennies = false;  // its price was printed with pennies ("4.20", not "4")
};

void addWarningOnce(std::vector<std::string>& warnings, const std::string& text) {
  if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) warnings.push_back(text);
}

// Dot leaders ("....", "…", "·····") separate words the way blanks do.
std::vector<std::string> splitLeaders(const std::string& word) {
  std::vector<std::string> parts;
  std::string part;
  std::size_t at = 0;
  auto flush = [&] {
    if (!part.empty()) parts.push_back(part);
    part.clear();
  };
  while (at < word.size()) {
    if (word.compare(at, 3, "\xE2\x80\xA6") == 0) {  // …
      flush();
      at += 3;
    } else if (word.compare(at, 2, "\xC2\xB7") == 0) {  // ·
      flush();
      at += 2;
    } else if (word[at] == '.' && at + 1 < word.size() && word[at + 1] == '.') {
      flush();
      while (at < word.size() && word[at] == '.') ++at;
    } else {
      part += word[at++];
    }
  }
  flush();
  return parts;
}

// OCR reads a row of leader dots as doubtful runs of small round letters ("eee", "Creer",
// "OPC"): letters from a few round shapes, mostly c, e, o and r.
// A long row of leaders may come back as one long "word" read with some confidence
// ("PereeeeeeeTeeeerereee"): mostly round letters with one letter repeated three times or more,
// which no dish name has.
bool isLeaderRow(const std::string& text) {
  int letters = 0, round = 0, run = 0, longestRun = 0;
  char last = 0;
  for (char raw : text) {
    if (!std::isalpha(static_cast<unsigned char>(raw))) {
      if (std::string_view(".,:;'`-_~()|!").find(raw) == std::string_view::npos) return false;
      continue;
    }
    const char c = char(std::tolower(static_cast<unsigned char>(raw)));
    ++letters;
    if (std::string_view("ceors").find(c) != std::string_view::npos) ++round;
    run = c == last ? run + 1 : 1;
    last = c;
    longestRun = std::max(longestRun, run);
  }
  return letters >= 8 && longestRun >= 3 && round * 10 >= letters * 6;
}

bool isLeaderNoise(const MenuWord& word) {
  if (word.text.empty()) return false;
  if (isLeaderRow(word.text)) return true;
  if (word.confidence >= kMenuDoubtfulConfidence) return false;
  // OCR gives no confidence at all to its guesses at dots and specks ("EEE", "DPETETTES",
  // "TESTÉ"); a price it re-read from ink it had skipped keeps its figures.
  if (word.confidence < 1 && std::none_of(word.text.begin(), word.text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return true;
  // Below this confidence a short run of letters is a guess at dots, not a word.
  if (word.confidence < 35 && word.text.size() <= 6 &&
      std::all_of(word.text.begin(), word.text.end(), [](unsigned char c) { return std::isalpha(c); }))
    return true;
  int letters = 0, round = 0;
  for (char raw : word.text) {
    const char c = char(std::tolower(static_cast<unsigned char>(raw)));
    if (std::string_view("ceoprsanuvwmiy").find(c) != std::string_view::npos) {
      ++letters;
      if (std::string_view("ceors").find(c) != std::string_view::npos) ++round;
    } else if (std::string_view(".,:;'`-_~()|!").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return letters == 0 || round * 10 >= letters * 6;
}

// The printed size of a word: its own, or for OCR, what its box shows once its letters are
// known. A box spans the x-height, raised by capitals, figures and ascenders and lowered by
// descenders, so "Desserts" in 13 pt and "Sticky" in 10 pt give boxes of one height; the shares
// are those of common text faces.
double printedSizeOf(const MenuWord& word) {
  if (word.fontSize > 0) return word.fontSize;
  bool tall = false, low = false, comma = false;
  for (unsigned char c : word.text) {
    tall = tall || std::isupper(c) || std::isdigit(c) || c >= 0x80 || std::string_view("bdfhklt").find(char(c)) != std::string_view::npos;
    low = low || std::string_view("gjpqy").find(char(c)) != std::string_view::npos;
    comma = comma || c == ',' || c == ';';
  }
  return word.height / ((tall ? 0.74 : 0.55) + (low ? 0.24 : comma ? 0.12 : 0));
}

bool isSeparator(const std::string& text) {
  return text == "-" || text == "\xE2\x80\x93" || text == "\xE2\x80\x94" || text == ":" || text == "|" || text == ".";
}

// One printed part of a line before its prices are read: a word, or a word's piece between leaders.
struct RawPart {
  std::string text;
  double confidence = 100;
  double left = 0;
  double right = 0;
  double size = 0;
  double printed = 0;
};

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "1 250 Ft", "¥ 12 000": thousands set apart by a blank as narrow as a word space, told by a
// currency beside them or by standing at the line's end; "2 100g" or "Table 12 Menu" are not.
bool groupsThousands(const std::vector<RawPart>& parts, std::size_t at, double tallest) {
  if (at + 1 >= parts.size()) return false;
  const RawPart& head = parts[at];
  const RawPart& tail = parts[at + 1];
  std::string_view digits = head.text;
  bool marked = false;
  while (!digits.empty() && !std::isdigit(static_cast<unsigned char>(digits.front()))) digits.remove_prefix(1);
  if (digits.size() != head.text.size()) {
    if (!isMenuCurrencySign(std::string_view(head.text).substr(0, head.text.size() - digits.size()))) return false;
    marked = true;
  }
  if (digits.empty() || digits.size() > 3 || !allDigits(digits)) return false;
  if (tail.text.size() < 3 || !allDigits(std::string_view(tail.text).substr(0, 3))) return false;
  // A word space: against the type's size (OCR's boxes of figures are shorter than the type).
  if (tail.left - head.right > std::max(tallest * 0.45, std::max(head.printed, tail.printed) * 0.55)) return false;
  const auto merged = menuPricePence(head.text + " " + tail.text);
  if (!merged) return false;
  // What the tail carries after its three figures and any pennies: a currency mark, or nothing.
  std::string_view rest = std::string_view(tail.text).substr(3);
  if (rest.size() >= 3 && (rest[0] == '.' || rest[0] == ',') && std::isdigit(static_cast<unsigned char>(rest[1])))
    rest.remove_prefix(3);
  else if (rest.size() >= 2 && (rest[0] == '.' || rest[0] == ',') && rest[1] == '-')
    rest.remove_prefix(2);
  marked = marked || (!rest.empty() && isMenuCurrencySign(rest)) || (at > 0 && isMenuCurrencySign(parts[at - 1].text)) ||
           (at + 2 < parts.size() && isMenuCurrencySign(parts[at + 2].text));
  return marked || at + 2 == parts.size();
}

ParsedLine tokensOf(const std::vector<const MenuWord*>& words) {
  ParsedLine line;
  line.top = words.front()->top;
  bool sized = false;
  // A printed size is the line's largest; OCR gives only boxes, whose heights grow with
  // ascenders and descenders, so there the smallest box speaks for the line.
  const bool printedSizes = std::all_of(words.begin(), words.end(), [](const MenuWord* w) { return w->fontSize > 0; });
  line.sizesPrinted = printedSizes;
  line.size = 0;
  std::vector<RawPart> parts;
  // The words come without leader noise: the page dropped it before cutting itself into blocks.
  for (const MenuWord* word : words) {
    line.top = sized ? std::min(line.top, word->top) : word->top;
    line.bottom = std::max(line.bottom, word->top + word->height);
    line.size = printedSizes || !sized ? std::max(line.size, word->size()) : std::min(line.size, word->size());
    sized = true;
    line.tallest = std::max(line.tallest, word->size());
    const double printed = printedSizeOf(*word);
    line.printedSize = printedSizes || line.printedSize == 0 ? std::max(line.printedSize, printed) : std::min(line.printedSize, printed);
    const auto pieces = splitLeaders(word->text);
    if (pieces.size() != 1 || pieces.front() != word->text) line.leaders = true;
    for (auto& piece : pieces)
      parts.push_back({piece, word->confidence, word->left, word->left + word->width, word->size(), printed});
  }
  // Thousands printed with a blank between their groups are one amount.
  for (std::size_t at = 0; at + 1 < parts.size(); ++at)
    if (groupsThousands(parts, at, line.tallest)) {
      parts[at].text += " " + parts[at + 1].text;
      parts[at].right = parts[at + 1].right;
      parts[at].confidence = std::min(parts[at].confidence, parts[at + 1].confidence);
      parts.erase(parts.begin() + std::ptrdiff_t(at + 1));
    }
  for (std::size_t at = 0; at < parts.size(); ++at) {
    const RawPart& part = parts[at];
    // "1 pint", "4 cl", "0,5 l": a measure, part of the name.
    const bool measured = at + 1 < parts.size() && isMenuMeasureUnit(parts[at + 1].text);
    const ParsedToken plain{part.text, std::nullopt, part.confidence, part.left, part.right, part.size, part.printed};
    if (measured || isMenuMeasure(part.text) || (at > 0 && isMenuMeasureUnit(part.text) && line.tokens.back().measure)) {
      line.tokens.push_back(plain);
      line.tokens.back().measure = true;
      continue;
    }
    // "£ 12.50" printed with a gap is one price, and so are "9.25 €" and "CHF 12".
    if (!line.tokens.empty() && isMenuCurrencySign(line.tokens.back().text)) {
      if (auto pence = menuPricePence(line.tokens.back().text + part.text)) {
        auto& sign = line.tokens.back();
        sign.text += part.text;
        sign.pence = pence;
        sign.confidence = std::min(sign.confidence, part.confidence);
        sign.right = part.right;
        continue;
      }
    }
    if (isMenuCurrencySign(part.text) && !line.tokens.empty() && line.tokens.back().pence &&
        menuPricePence(line.tokens.back().text + part.text)) {
      line.tokens.back().text += part.text;
      line.tokens.back().right = part.right;
      continue;
    }
    std::string_view bare = part.text;
    while (!bare.empty() && (bare.back() == ',' || bare.back() == ';')) bare.remove_suffix(1);
    // "12/18": the prices of two sizes.
    if (auto pair = menuPricePair(bare)) {
      ParsedToken first = plain, second = plain;
      first.text = std::string(bare.substr(0, bare.find('/')));
      first.pence = pair->first;
      second.text = std::string(bare.substr(bare.find('/') + 1));
      second.pence = pair->second;
      line.tokens.push_back(first);
      line.tokens.push_back(second);
      continue;
    }
    ParsedToken token = plain;
    token.pence = menuPricePence(bare);
    line.tokens.push_back(token);
  }
  return line;
}

std::vector<ParsedLine> linesOf(std::vector<const MenuWord*> words) {
  std::sort(words.begin(), words.end(), [](const MenuWord* a, const MenuWord* b) {
    return a->top + a->height / 2 < b->top + b->height / 2;
  });
  std::vector<std::vector<const MenuWord*>> groups;
  double centre = 0, height = 0;
  for (const MenuWord* word : words) {
    const double wordCentre = word->top + word->height / 2;
    if (!groups.empty() && std::abs(wordCentre - centre) <= std::max(height, word->height) * 0.5) {
      groups.back().push_back(word);
    } else {
      groups.push_back({word});
      centre = wordCentre;
      height = word->height;
    }
  }
  std::vector<ParsedLine> lines;
  for (auto& group : groups) {
    std::sort(group.begin(), group.end(), [](const MenuWord* a, const MenuWord* b) { return a->left < b->left; });
    auto line = tokensOf(group);
    if (!line.tokens.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

std::string joined(const std::vector<ParsedToken>& tokens, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t at = from; at < to; ++at) {
    if (isSeparator(tokens[at].text)) continue;
    if (!text.empty()) text += ' ';
    text += tokens[at].text;
  }
  while (!text.empty() && (text.back() == '-' || text.back() == ':' || text.back() == ',')) text.pop_back();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool isSerial(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0 || digits > 3) return false;
  return digits == text.size() || (digits + 1 == text.size() && (text[digits] == '.' || text[digits] == ')'));
}

std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool looksUpperCase(const ParsedLine& line) {
  int letters = 0;
  for (const auto& token : line.tokens)
    for (char c : token.text) {
      if (std::islower(static_cast<unsigned char>(c))) return false;
      if (std::isupper(static_cast<unsigned char>(c))) ++letters;
    }
  return letters >= 3;
}

bool hasPrice(const ParsedLine& line) {
  return std::any_of(line.tokens.begin(), line.tokens.end(), [](const ParsedToken& t) { return t.pence.has_value(); });
}

bool isLonePrice(const ParsedLine& line) {
  return std::all_of(line.tokens.begin(), line.tokens.end(),
                     [](const ParsedToken& t) { return t.pence.has_value() || isSeparator(t.text); }) &&
         hasPrice(line);
}

// "Small 3.50 Large 4.50": two or more runs of one to three words, each closed by a price no
// lower than the one before.
std::optional<std::vector<std::pair<std::string, std::int64_t>>> sizePairs(const ParsedLine& line) {
  std::vector<std::pair<std::string, std::int64_t>> pairs;
  std::size_t start = 0;
  for (std::size_t at = 0; at < line.tokens.size(); ++at) {
    if (!line.tokens[at].pence) continue;
    const std::size_t words = at - start;
    if (words < 1 || words > 3) return std::nullopt;
    // Sizes cost more as they grow; falling prices are two dishes' lines run together.
    if (!pairs.empty() && *line.tokens[at].pence < pairs.back().second) return std::nullopt;
    pairs.emplace_back(joined(line.tokens, start, at), *line.tokens[at].pence);
    start = at + 1;
  }
  if (start != line.tokens.size() || pairs.size() < 2) return std::nullopt;
  return pairs;
}

// "Add bacon +1.00, cheese +0.50": the answers and their extra charges.
std::optional<ParsedChoice> addOnChoice(const ParsedLine& line) {
  if (line.tokens.size() < 3 || lowered(line.tokens.front().text) != "add" || !line.tokens.back().pence) return std::nullopt;
  ParsedChoice choice{.name = "Extras", .required = false, .multi = true, .answers = {}};
  std::size_t start = 1;
  for (std::size_t at = 1; at < line.tokens.size(); ++at) {
    if (!line.tokens[at].pence) continue;
    std::vector<ParsedToken> words;
    for (std::size_t w = start; w < at; ++w) {
      std::string text = line.tokens[w].text;
      while (!text.empty() && (text.back() == ',' || text.back() == ';')) text.pop_back();
      const auto low = lowered(text);
      if (text.empty() || low == "or" || low == "and" || low == "&") continue;
      words.push_back({text, std::nullopt, 100});
    }
    auto name = joined(words, 0, words.size());
    if (name.empty()) return std::nullopt;
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    choice.answers.emplace_back(name, double(*line.tokens[at].pence) / 100.0);
    start = at + 1;
  }
  return choice;
}

bool writesChoicesInProse(const std::string& description) {
  const auto text = lowered(description);
  for (const char* phrase : {"choice of", "choose", "your choice", "with a choice"})
    if (text.find(phrase) != std::string::npos) return true;
  return false;
}

bool isDoubtful(const ParsedLine& line) {
  return std::any_of(line.tokens.begin(), line.tokens.end(),
                     [](const ParsedToken& t) { return t.confidence < kMenuDoubtfulConfidence; });
}

bool looksLikeDescription(const ParsedLine& line, const ParsedDish& dish) {
  // OCR's boxes grow with descenders ("Wellington" against "Chicken with"): there the sizes
  // as the letters show them are compared.
  if (line.sizesPrinted ? line.size < dish.nameSize * 0.92 : line.printedSize < dish.namePrinted * 0.92) return true;
  const auto& first = line.tokens.front().text;
  if (!first.empty() && std::islower(static_cast<unsigned char>(first[0]))) return true;
  const auto& last = line.tokens.back().text;
  return !last.empty() && (last.back() == '.' || last.back() == ',');
}

// Where a block's prices stand: the right edge most of its prices end at, and whether its
// dishes print the price before the name.
struct PriceColumn {
  std::optional<double> rightEdge;
  bool leading = false;
};

PriceColumn priceColumnOf(const std::vector<ParsedLine>& lines) {
  std::vector<double> edges;
  int leading = 0, trailing = 0;
  for (const auto& line : lines) {
    if (line.tokens.size() < 2) continue;
    if (line.tokens.back().pence) {
      edges.push_back(line.tokens.back().right);
      ++trailing;
    } else if (line.tokens.front().pence) {
      ++leading;
    }
  }
  PriceColumn column;
  if (edges.size() >= 3) {
    std::nth_element(edges.begin(), edges.begin() + std::ptrdiff_t(edges.size() / 2), edges.end());
    column.rightEdge = edges[edges.size() / 2];
  }
  column.leading = leading >= 2 && leading >= trailing;
  return column;
}

// A price printed before the name: "8.50 Fish Pie". A whole number there is a price only where
// the block's other dishes lead with theirs; elsewhere it is a dish's number.
bool leadsWithPrice(const ParsedLine& line, const PriceColumn& column) {
  if (line.tokens.size() < 2 || !line.tokens.front().pence || line.tokens.back().pence || line.tokens[1].pence) return false;
  const auto& first = line.tokens.front().text;
  const bool plainWhole = std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c); });
  return column.leading || !plainWhole;
}

// A price column of a size table: its label ("Small", "Large") and where the label stands.
struct SizeColumn {
  std::string name;
  double left = 0;
  double right = 0;
  double centre() const { return (left + right) / 2; }
};

// The label a price stands under: the nearest by middles or by right edges (labels set flush
// right over their prices), if near enough; none for a price under no label.
std::optional<std::size_t> columnUnder(const std::vector<SizeColumn>& columns, const ParsedToken& price, double tallest) {
  std::optional<std::size_t> best;
  double nearest = tallest * 2.5;
  for (std::size_t at = 0; at < columns.size(); ++at) {
    const double apart = std::min(std::abs((price.left + price.right) / 2 - columns[at].centre()),
                                  std::abs(price.right - columns[at].right));
    if (apart < nearest) {
      nearest = apart;
      best = at;
    }
  }
  return best;
}

// "Small  Large" over the price columns of the dishes below: short words set to the right of
// where the dish's name starts, one over each price the next line ends with (a size the dish
// doesn't come in leaves its cell blank or "–").
std::optional<std::vector<SizeColumn>> sizeNamesOver(const ParsedLine& line, const ParsedLine* next) {
  if (!next || hasPrice(line) || line.tokens.size() < 2 || line.tokens.size() > 4) return std::nullopt;
  std::size_t prices = 0, end = next->tokens.size();
  while (end > 0 && (next->tokens[end - 1].pence || isSeparator(next->tokens[end - 1].text))) {
    prices += next->tokens[end - 1].pence ? 1 : 0;
    --end;
  }
  if (prices == 0 || prices > line.tokens.size() || end == 0) return std::nullopt;
  const double nameLeft = next->tokens.front().left;
  const double width = next->tokens.back().right - nameLeft;
  if (line.tokens.front().left < nameLeft + width * 0.4) return std::nullopt;
  std::vector<SizeColumn> columns;
  for (const auto& token : line.tokens) {
    if (token.text.size() > 12 || !std::isalpha(static_cast<unsigned char>(token.text.front()))) return std::nullopt;
    columns.push_back({token.text, token.left, token.right});
  }
  std::vector<bool> taken(columns.size(), false);
  for (std::size_t at = end; at < next->tokens.size(); ++at) {
    if (!next->tokens[at].pence) continue;
    const auto under = columnUnder(columns, next->tokens[at], next->tallest);
    if (!under || taken[*under]) return std::nullopt;
    taken[*under] = true;
  }
  return columns;
}

// The words of a line from `from` to `to` as a line of their own, measured again.
ParsedLine partOf(const ParsedLine& line, std::size_t from, std::size_t to) {
  ParsedLine part = line;
  part.tokens.assign(line.tokens.begin() + std::ptrdiff_t(from), line.tokens.begin() + std::ptrdiff_t(to));
  part.size = part.printedSize = part.tallest = 0;
  for (const auto& token : part.tokens) {
    const bool first = part.size == 0;
    part.size = line.sizesPrinted || first ? std::max(part.size, token.size) : std::min(part.size, token.size);
    part.printedSize = line.sizesPrinted || first ? std::max(part.printedSize, token.printed) : std::min(part.printedSize, token.printed);
    part.tallest = std::max(part.tallest, token.size);
  }
  return part;
}

// The size of a page's body text: of its words' boxes (the measure of gutters and blanks), and as
// printed (the measure of headings).
struct BodySize {
  double box = 0;
  double printed = 0;
};

// A heading prints a size or more above the body. Sizes estimated from OCR's boxes scatter by a
// few hundredths, so there a heading set 1.3 times the body may measure 1.2.
bool isLargePrint(const ParsedLine& line, const BodySize& body) {
  return line.printedSize >= body.printed * (line.sizesPrinted ? 1.25 : 1.18);
}

class MenuParser {
 public:
  void page(MenuPageWords page, const BodySize& body) {
    // Dots of leaders misread as letters would cross gutters and merge columns.
    std::erase_if(page.words, [](const MenuWord& word) { return isLeaderNoise(word); });
    lanes_.clear();
    for (auto& block : menuPageBlocks(page, body.box * 1.25)) {
      Lane lane{1e300, -1e300, 1e300, -1e300, {}};
      for (const MenuWord* word : block.words) {
        lane.left = std::min(lane.left, word->left);
        lane.right = std::max(lane.right, word->left + word->width);
        lane.top = std::min(lane.top, word->top);
        lane.bottom = std::max(lane.bottom, word->top + word->height);
      }
      // A block goes on under the heading of the block straight above it, whichever block was
      // read last: a band cut through the columns must not carry one column's heading to the next.
      const Lane* above = nullptr;
      for (const Lane& earlier : lanes_)
        if (earlier.left < lane.right && earlier.right > lane.left && earlier.bottom <= lane.top + 1e-6 &&
            (!above || earlier.bottom > above->bottom))
          above = &earlier;
      if (above) category_ = above->category;
      column(linesOf(std::move(block.words)), body, block.acrossColumns);
      lane.category = category_;
      lanes_.push_back(std::move(lane));
    }
  }

  cloud::ValueMap draft() {
    closeDish();
    markOddPrices();
    cloud::ValueArray categories;
    for (const auto& name : categoryOrder_) {
      const bool used = std::any_of(dishes_.begin(), dishes_.end(), [&](const ParsedDish& d) { return d.category == name; });
      if (used) categories.push_back(cloud::ValueMap{{"name", name}});
    }
    cloud::ValueArray items;
    items.reserve(dishes_.size());
    for (const auto& dish : dishes_) items.push_back(itemMap(dish));
    // The lists are moved in: a map built from a brace list would copy each of them twice.
    cloud::ValueMap out;
    out.set("categories", std::move(categories));
    out.set("presetGroups", cloud::ValueArray{});
    out.set("items", std::move(items));
    out.set("warnings", cloud::ValueArray{});
    return out;
  }

 private:
  // `across`: a band that crosses the page's columns; what it prints without a price is the
  // page's own text (a title's subtitle, an allergy notice), not a dish.
  void column(const std::vector<ParsedLine>& lines, const BodySize& body, bool across) {
    closeDish();
    sizeColumns_.clear();
    priceColumn_ = priceColumnOf(lines);
    std::size_t linesSinceDish = 0;
    std::size_t descriptionLines = 0;  // of the open dish, each straight after the one before
    bool afterHeading = true;
    // A line in the name's type with a description in smaller type under it and then a price on
    // its own line: a dish set as a centred card, however its name is printed.
    const auto cardBelow = [&](std::size_t at) {
      for (std::size_t below = at + 1; below < lines.size() && below <= at + 4; ++below) {
        if (isLonePrice(lines[below])) return below > at + 1;
        if (hasPrice(lines[below]) || lines[below].size >= lines[at].size * 0.92) return false;
      }
      return false;
    };
    const auto isHeading = [&](std::size_t at) {
      const ParsedLine& line = lines[at];
      const ParsedLine* next = at + 1 < lines.size() ? &lines[at + 1] : nullptr;
      const bool price = line.tokens.back().pence.has_value() || leadsWithPrice(line, priceColumn_);
      const bool priceFollows = next && isLonePrice(*next);
      if (price || priceFollows || cardBelow(at)) return false;
      return isLargePrint(line, body) || (looksUpperCase(line) && line.tokens.size() <= 4);
    };
    for (std::size_t at = 0; at < lines.size(); ++at) {
      const ParsedLine& line = lines[at];
      const ParsedLine* next = at + 1 < lines.size() ? &lines[at + 1] : nullptr;
      ++linesSinceDish;
      const bool leading = leadsWithPrice(line, priceColumn_);
      const bool price = line.tokens.back().pence.has_value() || leading;
      const bool priceFollows = next && isLonePrice(*next);
      const bool wasAfterHeading = std::exchange(afterHeading, false);
      const std::size_t descriptionsBefore = std::exchange(descriptionLines, 0);

      // "PIZZAS      Small   Large": the heading shares its line with the labels of the sizes.
      if (auto shared = headingBesideSizeNames(line, next, body)) {
        closeDish();
        setCategory(joined(line.tokens, 0, line.tokens.size() - shared->size()));
        sizeColumns_ = std::move(*shared);
        afterHeading = true;
        continue;
      }
      if (isHeading(at)) {
        closeDish();
        setCategory(joined(line.tokens, 0, line.tokens.size()));
        sizeColumns_.clear();
        afterHeading = true;
        continue;
      }
      if (auto columns = sizeNamesOver(line, next)) {
        closeDish();
        sizeColumns_ = std::move(*columns);
        afterHeading = wasAfterHeading;
        continue;
      }
      // A price on its own line under the name, or under the name's description.
      if (open_ && isLonePrice(line) && !open_->pence && (linesSinceDish <= 2 || descriptionsBefore + 1 == linesSinceDish)) {
        takePrices(line, 0);
        continue;
      }
      if (open_) {
        if (auto addOn = addOnChoice(line)) {
          open_->choices.push_back(*addOn);
          continue;
        }
        if (auto sizes = sizePairs(line); sizes && linesSinceDish <= 3) {
          switch (sizesFit(*sizes, line, *open_)) {
            case SizesFit::sizes:
              sizeChoice(*sizes, false);
              continue;
            case SizesFit::doubted:
              sizeChoice(*sizes, true);
              continue;
            case SizesFit::freeLine:
              // Figures in words ("Page 1 of 2", "Kitchen open 12 till 22"): the page's own text.
              continue;
          }
        }
      }
      // The same words at a column's foot or in small print, not a description close under a
      // dish: the page's own line.
      if ((!next || line.printedSize < body.printed * 0.92) && !leading && readsAsWords(line)) {
        const bool describing = open_ && looksLikeDescription(line, *open_) && at > 0 &&
                                line.top - lines[at - 1].bottom < line.size * 0.8;
        if (!describing) continue;
      }
      const bool smaller = open_ && line.size < open_->nameSize * 0.92;
      // A description in smaller type goes on being one when it ends in a figure ("for 2"), or
      // when the dish's own price stands on its own line below it.
      const bool describes = open_ && smaller && !leading &&
                             ((price && open_->pence && endsInPlainFigure(line)) || (!price && priceFollows && !open_->pence));
      if (!describes && (price || priceFollows)) {
        // A name too long for its column goes on in the name's type on the next line, close under it.
        // A price close under a name that has none may be that name's: marked when not joined.
        const bool closeUnderUnpriced = open_ && !open_->pence && linesSinceDish == 1 && !leading &&
                                        (line.top + line.bottom - lines[at - 1].top - lines[at - 1].bottom) / 2 <=
                                            std::max(line.printedSize, lines[at - 1].printedSize) * 1.6;
        if (open_ && !leading && wrapsOnto(lines[at - 1], line, *open_, linesSinceDish)) {
          std::string head = std::move(open_->name);
          const bool doubtful = open_->doubtful;
          open_.reset();
          startDish(line, false);
          open_->name = open_->name.empty() ? head : head + " " + open_->name;
          open_->doubtful = open_->doubtful || doubtful;
        } else {
          startDish(line, leading);
          if (closeUnderUnpriced) open_->priceInDoubt = true;
        }
        linesSinceDish = 0;
        continue;
      }
      if (open_ && (describes || looksLikeDescription(line, *open_))) {
        if (!open_->description.empty()) open_->description += ' ';
        open_->description += joined(line.tokens, 0, line.tokens.size());
        open_->doubtful = open_->doubtful || isDoubtful(line);
        descriptionLines = descriptionsBefore + 1;
        continue;
      }
      // A name without a price: kept for the review, unless nothing has been headed yet (a
      // restaurant's name, address or opening times above the menu), it stands across the
      // columns, or it is a heading's own line between two headings ("Served until 3pm").
      if (!open_ && (!seenHeading_ || across)) continue;
      if (!open_ && wasAfterHeading && (!next || isHeading(at + 1))) continue;
      startDish(line, false);
      linesSinceDish = 0;
    }
    closeDish();
  }

  void setCategory(std::string name) {
    category_ = std::move(name);
    if (std::find(categoryOrder_.begin(), categoryOrder_.end(), category_) == categoryOrder_.end())
      categoryOrder_.push_back(category_);
    seenHeading_ = true;
  }

  // A heading line that also carries the labels of the size columns below it: the heading's
  // words in large print or capitals at the left, the labels over the next line's prices.
  std::optional<std::vector<SizeColumn>> headingBesideSizeNames(const ParsedLine& line, const ParsedLine* next,
                                                                const BodySize& body) const {
    if (!next || hasPrice(line)) return std::nullopt;
    for (std::size_t labels = 2; labels <= 4 && labels < line.tokens.size(); ++labels) {
      const std::size_t split = line.tokens.size() - labels;
      const ParsedLine head = partOf(line, 0, split);
      const ParsedLine tail = partOf(line, split, line.tokens.size());
      if (!isLargePrint(head, body) && !looksUpperCase(head)) continue;
      if (looksUpperCase(tail) && !looksUpperCase(head)) continue;
      if (tail.tokens.front().left - head.tokens.back().right < head.tallest * 2) continue;
      if (auto columns = sizeNamesOver(tail, next)) return columns;
    }
    return std::nullopt;
  }

  enum class SizesFit { sizes, doubted, freeLine };

  // Whether "Small 3.50 Large 4.50" under a dish prints its sizes. Figures in another type size
  // than the dish's name, or bare figures where the dish's price has pennies, or amounts far
  // from the dish's price, are a line of the page's own ("Page 1 of 2", "Open 12 till 22"). A
  // size cheaper than the dish is kept for the review to check.
  static SizesFit sizesFit(const std::vector<std::pair<std::string, std::int64_t>>& sizes, const ParsedLine& line,
                           const ParsedDish& dish) {
    const double ratio = dish.nameSize > 0 ? line.size / dish.nameSize : 1;
    if (ratio < 0.88 || ratio > 1.15 || readsAsWords(line)) return SizesFit::freeLine;
    const bool plainFigures = std::none_of(line.tokens.begin(), line.tokens.end(), [](const ParsedToken& t) {
      return t.pence && (t.text.find_first_of(".,") != std::string::npos || !allDigits(t.text));
    });
    if (!dish.pence) return plainFigures && sizes.front().second < 100 ? SizesFit::freeLine : SizesFit::sizes;
    if (plainFigures && dish.pennies) return SizesFit::freeLine;
    for (const auto& size : sizes)
      if (size.second * 2 < *dish.pence || size.second > *dish.pence * 4) return SizesFit::freeLine;
    for (const auto& size : sizes)
      if (size.second < *dish.pence) return SizesFit::doubted;
    return SizesFit::sizes;
  }

  // Bare figures among words, one of them starting small: "Page 1 of 2", "Open 12 till 22".
  static bool readsAsWords(const ParsedLine& line) {
    int figures = 0;
    bool small = false;
    for (std::size_t at = 0; at < line.tokens.size(); ++at) {
      const auto& token = line.tokens[at];
      if (token.pence) {
        if (!allDigits(token.text)) return false;
        ++figures;
      } else if (at > 0 && std::islower(static_cast<unsigned char>(token.text.front()))) {
        small = true;
      }
    }
    return figures >= 2 && small;
  }

  // The line ends in a bare figure, no pennies or currency: "... three dips, for 2".
  static bool endsInPlainFigure(const ParsedLine& line) {
    const auto& last = line.tokens.back();
    return last.pence && allDigits(last.text) && last.text.size() <= 2 &&
           (line.tokens.size() < 2 || !line.tokens[line.tokens.size() - 2].pence);
  }

  // `line` carries on the name `above` began: the open dish has only that name so far, the line
  // is printed in the same type, stands close under it (closer than dishes stand apart), and the
  // name above reached so far that the next word had no room left beside it.
  bool wrapsOnto(const ParsedLine& above, const ParsedLine& line, const ParsedDish& dish, std::size_t linesSinceDish) const {
    if (linesSinceDish != 1 || dish.pence || !dish.description.empty() || !dish.choices.empty() || dish.name.empty()) return false;
    if (line.size < dish.nameSize * 0.92 || line.size > dish.nameSize * 1.09) return false;
    const double pitch = (line.top + line.bottom) / 2 - (above.top + above.bottom) / 2;
    if (pitch > std::max(line.printedSize, above.printedSize) * 1.55) return false;
    if (line.tokens.front().left < above.tokens.front().left - line.tallest) return false;
    // The next line's first word would not have fitted on the line above before the prices.
    const double edge = priceColumn_.rightEdge.value_or(line.tokens.back().right);
    const double start = above.tokens.front().left;
    const auto& word = line.tokens.front();
    return above.tokens.back().right + (word.right - word.left) + line.tallest * 0.3 >= start + (edge - start) * 0.7;
  }

  void startDish(const ParsedLine& line, bool leading) {
    closeDish();
    ParsedDish dish;
    dish.category = category_;
    dish.nameSize = line.size;
    dish.namePrinted = line.printedSize;
    dish.doubtful = isDoubtful(line);
    std::size_t first = leading ? 1 : 0;
    if (!leading && line.tokens.size() > 1 && isSerial(line.tokens[0].text) && !line.tokens[1].pence) first = 1;
    std::size_t end = line.tokens.size();
    while (end > first && (line.tokens[end - 1].pence || isSeparator(line.tokens[end - 1].text))) --end;
    dish.name = joined(line.tokens, first, end);
    // Signs that the line gathered more than one dish: a price inside the name, or a blank
    // between its words as wide as a gutter.
    for (std::size_t at = first; at < end; ++at) {
      if (line.tokens[at].pence) dish.priceInDoubt = true;
      // A measure set in a column of its own stands apart from the name it belongs to.
      if (at > first && !line.tokens[at].measure && line.tokens[at].left - line.tokens[at - 1].right > line.tallest * 1.5)
        dish.priceInDoubt = true;
    }
    open_ = std::move(dish);
    if (leading) {
      takePrices(line, 0, 1);
      return;
    }
    takePrices(line, end);
    // A price set far from its name and away from where the block's prices stand.
    if (end > first && end < line.tokens.size() && priceColumn_.rightEdge && !line.leaders) {
      const auto& price = line.tokens.back();
      const bool far = price.left - line.tokens[end - 1].right > line.tallest * 2;
      // In a size table a price stands under its size's label.
      const bool underLabel = !sizeColumns_.empty() && columnUnder(sizeColumns_, price, line.tallest).has_value();
      if (far && !underLabel && std::abs(price.right - *priceColumn_.rightEdge) > line.tallest * 1.5) open_->priceInDoubt = true;
    }
  }

  void takePrices(const ParsedLine& line, std::size_t from, std::size_t to = std::string::npos) {
    std::vector<const ParsedToken*> found;
    for (std::size_t at = from; at < std::min(to, line.tokens.size()); ++at) {
      if (!line.tokens[at].pence) continue;
      if (found.empty()) {
        open_->pence = line.tokens[at].pence;
        open_->pennies = line.tokens[at].text.find_first_of(".,") != std::string::npos && !allDigits(line.tokens[at].text);
        open_->priceInDoubt = open_->priceInDoubt || line.tokens[at].confidence < kMenuDoubtfulConfidence;
      }
      found.push_back(&line.tokens[at]);
    }
    if (found.empty()) return;
    // Under the labels of a size table each price is the size it stands under; a size the dish
    // doesn't come in is left out.
    if (!sizeColumns_.empty()) {
      std::vector<std::pair<std::string, std::int64_t>> sizes;
      std::vector<bool> taken(sizeColumns_.size(), false);
      for (const ParsedToken* price : found) {
        const auto under = columnUnder(sizeColumns_, *price, line.tallest);
        if (!under || taken[*under]) {
          sizes.clear();
          break;
        }
        taken[*under] = true;
        sizes.emplace_back(sizeColumns_[*under].name, *price->pence);
      }
      if (sizes.size() == 1) return;
      if (sizes.size() > 1) {
        std::sort(sizes.begin(), sizes.end(), [&](const auto& a, const auto& b) {
          return columnIndex(a.first) < columnIndex(b.first);
        });
        open_->pence = sizes.front().second;
        sizeChoice(sizes, false);
        return;
      }
    }
    if (found.size() > 1) addWarningOnce(open_->warnings, kMenuSecondPriceWarning);
  }

  std::size_t columnIndex(const std::string& name) const {
    for (std::size_t at = 0; at < sizeColumns_.size(); ++at)
      if (sizeColumns_[at].name == name) return at;
    return sizeColumns_.size();
  }

  // The dish's sizes, each priced apart from the dish's own price; a size cheaper than the dish
  // is marked for checking, since the dish's price is what staff would charge without asking.
  void sizeChoice(const std::vector<std::pair<std::string, std::int64_t>>& sizes, bool doubted) {
    const std::int64_t base = open_->pence.value_or(sizes.front().second);
    if (!open_->pence) open_->pence = base;
    ParsedChoice choice{.name = "Size", .required = true, .multi = false, .answers = {}};
    for (const auto& [name, pence] : sizes) {
      choice.answers.emplace_back(name, double(pence - base) / 100.0);
      doubted = doubted || pence < base;
    }
    open_->choices.push_back(std::move(choice));
    if (doubted) open_->priceInDoubt = true;
  }

  void closeDish() {
    if (!open_) return;
    ParsedDish dish = std::move(*open_);
    open_.reset();
    if (!dish.pence) addWarningOnce(dish.warnings, kMenuNoPriceWarning);
    if (!seenHeading_ || dish.category.empty()) addWarningOnce(dish.warnings, kMenuNoHeadingWarning);
    if (writesChoicesInProse(dish.description)) addWarningOnce(dish.warnings, kMenuProseChoiceWarning);
    if (dish.doubtful) addWarningOnce(dish.warnings, kMenuHardToReadWarning);
    // A price with no name read beside it belongs to a dish whose name was lost, or to a neighbour.
    if (dish.name.empty()) dish.priceInDoubt = true;
    if (dish.priceInDoubt && dish.pence) addWarningOnce(dish.warnings, kMenuCheckPriceWarning);
    dishes_.push_back(std::move(dish));
  }

  // A price ten times the menu's usual one or a twentieth of it is more likely misread ("850"
  // for "8.50") than printed; within one heading, whose dishes cost much alike, four times its
  // usual price or a quarter of it is (a "9.50" read as "60.00").
  void markOddPrices() {
    const auto usualOf = [](std::vector<std::int64_t> prices) -> std::optional<std::int64_t> {
      if (prices.size() < 4) return std::nullopt;
      std::nth_element(prices.begin(), prices.begin() + std::ptrdiff_t(prices.size() / 2), prices.end());
      return prices[prices.size() / 2];
    };
    std::vector<std::int64_t> all;
    for (const auto& dish : dishes_)
      if (dish.pence && *dish.pence > 0) all.push_back(*dish.pence);
    const auto usual = all.size() >= 5 ? usualOf(all) : std::nullopt;
    for (const auto& name : categoryOrder_) {
      std::vector<std::int64_t> prices;
      for (const auto& dish : dishes_)
        if (dish.category == name && dish.pence && *dish.pence > 0) prices.push_back(*dish.pence);
      const auto sectionUsual = usualOf(std::move(prices));
      if (!sectionUsual) continue;
      for (auto& dish : dishes_)
        if (dish.category == name && dish.pence && (*dish.pence > *sectionUsual * 4 || *dish.pence * 4 < *sectionUsual))
          addWarningOnce(dish.warnings, kMenuCheckPriceWarning);
    }
    if (!usual) return;
    for (auto& dish : dishes_)
      if (dish.pence && (*dish.pence > *usual * 10 || *dish.pence * 20 < *usual)) addWarningOnce(dish.warnings, kMenuCheckPriceWarning);
  }

  static cloud::ValueMap itemMap(const ParsedDish& dish) {
    cloud::ValueArray groups;
    for (const auto& choice : dish.choices) {
      cloud::ValueArray options;
      for (const auto& [name, delta] : choice.answers)
        options.push_back(cloud::ValueMap{{"name", name}, {"priceDelta", delta}, {"isDefault", false}});
      const auto count = std::int64_t(choice.answers.size());
      cloud::ValueMap group{{"name", choice.name},
                            {"type", choice.multi ? "multiChoice" : "singleChoice"},
                            {"required", choice.required},
                            {"minSelections", choice.required ? 1 : 0},
                            {"maxSelections", choice.multi ? count : 1}};
      group.set("options", std::move(options));
      groups.push_back(std::move(group));
    }
    cloud::ValueArray warnings;
    for (const auto& warning : dish.warnings) warnings.push_back(warning);
    cloud::ValueMap item{{"name", dish.name},
                         {"category", dish.category},
                         {"basePrice", double(dish.pence.value_or(0)) / 100.0},
                         {"description", dish.description},
                         {"isAvailable", true}};
    item.set("optionGroups", std::move(groups));
    item.set("warnings", std::move(warnings));
    return item;
  }

  std::vector<ParsedDish> dishes_;
  std::optional<ParsedDish> open_;
  std::vector<std::string> categoryOrder_;
  std::string category_;
  bool seenHeading_ = false;
  std::vector<SizeColumn> sizeColumns_;  // of the size table under the current heading
  // The page's blocks read so far, each with the heading its last dish stood under.
  struct Lane {
    double left, right, top, bottom;
    std::string category;
  };
  std::vector<Lane> lanes_;
  PriceColumn priceColumn_;
};

double medianOf(std::vector<double>& sizes) {
  if (sizes.empty()) return 0;
  std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
  return sizes[sizes.size() / 2];
}

// The size most of the text is printed in, weighted by words (leader dots and what OCR made of
// them aside: a row of leaders may read as a thousand words of "errr"), by box and as printed:
// both from one pass, each word judged once.
BodySize bodySizeOf(const std::vector<MenuPageWords>& pages) {
  std::vector<double> boxes, printed;
  for (const auto& page : pages)
    for (const auto& word : page.words)
      if (word.hasLettersOrFigures() && !isLeaderNoise(word)) {
        boxes.push_back(word.size());
        printed.push_back(printedSizeOf(word));
      }
  return BodySize{medianOf(boxes), medianOf(printed)};
}

}  // namespace

cloud::ValueMap parseMenuWords(const std::vector<MenuPageWords>& pages) {
  MenuParser parser;
  const BodySize body = bodySizeOf(pages);
  for (const auto& page : pages) parser.page(page, body);
  return parser.draft();
}

}  // namespace quorvel
