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
  bool doubtful = false;
  bool priceInDoubt = false;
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

ParsedLine tokensOf(const std::vector<const MenuWord*>& words) {
  ParsedLine line;
  line.top = words.front()->top;
  bool sized = false;
  // A printed size is the line's largest; OCR gives only boxes, whose heights grow with
  // ascenders and descenders, so there the smallest box speaks for the line.
  const bool printedSizes = std::all_of(words.begin(), words.end(), [](const MenuWord* w) { return w->fontSize > 0; });
  line.sizesPrinted = printedSizes;
  line.size = 0;
  // The words come without leader noise: the page dropped it before cutting itself into blocks.
  for (const MenuWord* word : words) {
    line.top = sized ? std::min(line.top, word->top) : word->top;
    line.bottom = std::max(line.bottom, word->top + word->height);
    line.size = printedSizes || !sized ? std::max(line.size, word->size()) : std::min(line.size, word->size());
    sized = true;
    line.tallest = std::max(line.tallest, word->size());
    line.printedSize = printedSizes || line.printedSize == 0 ? std::max(line.printedSize, printedSizeOf(*word))
                                                             : std::min(line.printedSize, printedSizeOf(*word));
    const double left = word->left, right = word->left + word->width;
    const auto parts = splitLeaders(word->text);
    if (parts.size() != 1 || parts.front() != word->text) line.leaders = true;
    for (auto& part : parts) {
      // "£ 12.50" printed with a gap is one price, and so is "9.25 €".
      if (!line.tokens.empty() && isMenuCurrencySign(line.tokens.back().text)) {
        if (auto pence = menuPricePence(part)) {
          auto& sign = line.tokens.back();
          sign = {sign.text + part, pence, std::min(sign.confidence, word->confidence), sign.left, right};
          continue;
        }
      }
      if (isMenuCurrencySign(part) && !line.tokens.empty() && line.tokens.back().pence &&
          std::isdigit(static_cast<unsigned char>(line.tokens.back().text.back()))) {
        line.tokens.back().text += part;
        line.tokens.back().right = right;
        continue;
      }
      std::string_view bare = part;
      while (!bare.empty() && (bare.back() == ',' || bare.back() == ';')) bare.remove_suffix(1);
      // "12/18": the prices of two sizes.
      if (auto pair = menuPricePair(bare)) {
        line.tokens.push_back({std::string(bare.substr(0, bare.find('/'))), pair->first, word->confidence, left, right});
        line.tokens.push_back({std::string(bare.substr(bare.find('/') + 1)), pair->second, word->confidence, left, right});
        continue;
      }
      line.tokens.push_back({part, menuPricePence(bare), word->confidence, left, right});
    }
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
  if (line.size < dish.nameSize * 0.92) return true;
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

// "Small  Large" over the price columns of the dishes below: as many words as the next line has
// prices at its end, every word short and set to the right of where the dish's name starts.
std::optional<std::vector<std::string>> sizeNamesOver(const ParsedLine& line, const ParsedLine* next) {
  if (!next || hasPrice(line) || line.tokens.size() < 2 || line.tokens.size() > 4) return std::nullopt;
  std::size_t prices = 0;
  while (prices < next->tokens.size() && next->tokens[next->tokens.size() - 1 - prices].pence) ++prices;
  if (prices != line.tokens.size() || prices == next->tokens.size()) return std::nullopt;
  const double nameLeft = next->tokens.front().left;
  const double width = next->tokens.back().right - nameLeft;
  if (line.tokens.front().left < nameLeft + width * 0.4) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& token : line.tokens) {
    if (token.text.size() > 12 || !std::isalpha(static_cast<unsigned char>(token.text.front()))) return std::nullopt;
    names.push_back(token.text);
  }
  return names;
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
    sizeNames_.clear();
    priceColumn_ = priceColumnOf(lines);
    std::size_t linesSinceDish = 0;
    bool afterHeading = true;
    const auto isHeading = [&](const ParsedLine& line, const ParsedLine* next) {
      const bool price = line.tokens.back().pence.has_value() || leadsWithPrice(line, priceColumn_);
      const bool priceFollows = next && isLonePrice(*next);
      return !price && !priceFollows && (isLargePrint(line, body) || (looksUpperCase(line) && line.tokens.size() <= 4));
    };
    for (std::size_t at = 0; at < lines.size(); ++at) {
      const ParsedLine& line = lines[at];
      const ParsedLine* next = at + 1 < lines.size() ? &lines[at + 1] : nullptr;
      ++linesSinceDish;
      const bool leading = leadsWithPrice(line, priceColumn_);
      const bool price = line.tokens.back().pence.has_value() || leading;
      const bool priceFollows = next && isLonePrice(*next);
      const bool wasAfterHeading = std::exchange(afterHeading, false);

      if (isHeading(line, next)) {
        closeDish();
        category_ = joined(line.tokens, 0, line.tokens.size());
        if (std::find(categoryOrder_.begin(), categoryOrder_.end(), category_) == categoryOrder_.end())
          categoryOrder_.push_back(category_);
        seenHeading_ = true;
        sizeNames_.clear();
        afterHeading = true;
        continue;
      }
      if (auto names = sizeNamesOver(line, next)) {
        closeDish();
        sizeNames_ = *names;
        afterHeading = wasAfterHeading;
        continue;
      }
      if (open_ && isLonePrice(line) && !open_->pence && linesSinceDish <= 2) {
        takePrices(line, 0);
        continue;
      }
      if (open_) {
        if (auto addOn = addOnChoice(line)) {
          open_->choices.push_back(*addOn);
          continue;
        }
        if (auto sizes = sizePairs(line); sizes && linesSinceDish <= 3) {
          sizeChoice(*sizes);
          continue;
        }
      }
      if (price || priceFollows) {
        startDish(line, leading);
        linesSinceDish = 0;
        continue;
      }
      if (open_ && looksLikeDescription(line, *open_)) {
        if (!open_->description.empty()) open_->description += ' ';
        open_->description += joined(line.tokens, 0, line.tokens.size());
        open_->doubtful = open_->doubtful || isDoubtful(line);
        continue;
      }
      // A name without a price: kept for the review, unless nothing has been headed yet (a
      // restaurant's name, address or opening times above the menu), it stands across the
      // columns, or it is a heading's own line between two headings ("Served until 3pm").
      if (!open_ && (!seenHeading_ || across)) continue;
      if (!open_ && wasAfterHeading && (!next || isHeading(*next, at + 2 < lines.size() ? &lines[at + 2] : nullptr))) continue;
      startDish(line, false);
      linesSinceDish = 0;
    }
    closeDish();
  }

  void startDish(const ParsedLine& line, bool leading) {
    closeDish();
    ParsedDish dish;
    dish.category = category_;
    dish.nameSize = line.size;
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
      if (at > first && line.tokens[at].left - line.tokens[at - 1].right > line.tallest * 1.5) dish.priceInDoubt = true;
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
      if (far && std::abs(price.right - *priceColumn_.rightEdge) > line.tallest * 1.5) open_->priceInDoubt = true;
    }
  }

  void takePrices(const ParsedLine& line, std::size_t from, std::size_t to = std::string::npos) {
    std::vector<std::int64_t> found;
    for (std::size_t at = from; at < std::min(to, line.tokens.size()); ++at) {
      if (!line.tokens[at].pence) continue;
      if (found.empty()) {
        open_->pence = line.tokens[at].pence;
        open_->priceInDoubt = open_->priceInDoubt || line.tokens[at].confidence < kMenuDoubtfulConfidence;
      }
      found.push_back(*line.tokens[at].pence);
    }
    if (found.size() > 1 && found.size() == sizeNames_.size()) {
      ParsedChoice choice{.name = "Size", .required = true, .multi = false, .answers = {}};
      for (std::size_t at = 0; at < found.size(); ++at)
        choice.answers.emplace_back(sizeNames_[at], double(found[at] - found.front()) / 100.0);
      open_->choices.push_back(std::move(choice));
    } else if (found.size() > 1) {
      addWarningOnce(open_->warnings, kMenuSecondPriceWarning);
    }
  }

  void sizeChoice(const std::vector<std::pair<std::string, std::int64_t>>& sizes) {
    const std::int64_t base = open_->pence.value_or(sizes.front().second);
    if (!open_->pence) open_->pence = base;
    ParsedChoice choice{.name = "Size", .required = true, .multi = false, .answers = {}};
    for (const auto& [name, pence] : sizes) choice.answers.emplace_back(name, double(pence - base) / 100.0);
    open_->choices.push_back(std::move(choice));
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
  // for "8.50") than printed.
  void markOddPrices() {
    std::vector<std::int64_t> prices;
    for (const auto& dish : dishes_)
      if (dish.pence && *dish.pence > 0) prices.push_back(*dish.pence);
    if (prices.size() < 5) return;
    std::nth_element(prices.begin(), prices.begin() + std::ptrdiff_t(prices.size() / 2), prices.end());
    const std::int64_t usual = prices[prices.size() / 2];
    for (auto& dish : dishes_)
      if (dish.pence && (*dish.pence > usual * 10 || *dish.pence * 20 < usual)) addWarningOnce(dish.warnings, kMenuCheckPriceWarning);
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
  std::vector<std::string> sizeNames_;  // of the price columns under the current heading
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
