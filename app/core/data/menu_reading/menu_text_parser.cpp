#include "core/data/menu_reading/menu_text_parser.h"

#include "core/data/firestore/value.h"
#include "core/data/menu_reading/menu_price_token.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace quorvel {

namespace {

struct ParsedToken {
  std::string text;
  std::optional<std::int64_t> pence;
  double confidence = 100;
};

struct ParsedLine {
  std::vector<ParsedToken> tokens;
  double top = 0;
  double bottom = 0;
  double size = 0;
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
bool isLeaderNoise(const MenuWord& word) {
  if (word.confidence >= kMenuDoubtfulConfidence || word.text.empty()) return false;
  int letters = 0, round = 0;
  for (char raw : word.text) {
    const char c = char(std::tolower(static_cast<unsigned char>(raw)));
    if (std::string_view("ceoprsanuvwmi").find(c) != std::string_view::npos) {
      ++letters;
      if (std::string_view("ceor").find(c) != std::string_view::npos) ++round;
    } else if (std::string_view(".,:;'`-_~()|!").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return letters == 0 || round * 10 >= letters * 6;
}

bool isCurrencySign(const std::string& text) { return text == "\xC2\xA3" || text == "$" || text == "\xE2\x82\xAC"; }

bool isSeparator(const std::string& text) {
  return text == "-" || text == "\xE2\x80\x93" || text == "\xE2\x80\x94" || text == ":" || text == "|" || text == ".";
}

ParsedLine tokensOf(const std::vector<const MenuWord*>& words) {
  ParsedLine line;
  line.top = words.front()->top;
  // A printed size is the line's largest; OCR gives only boxes, whose heights grow with
  // ascenders and descenders, so there the smallest box speaks for the line.
  const bool printedSizes = std::all_of(words.begin(), words.end(), [](const MenuWord* w) { return w->fontSize > 0; });
  line.size = printedSizes ? 0 : words.front()->size();
  for (const MenuWord* word : words) {
    line.top = std::min(line.top, word->top);
    line.bottom = std::max(line.bottom, word->top + word->height);
    line.size = printedSizes ? std::max(line.size, word->size()) : std::min(line.size, word->size());
    if (isLeaderNoise(*word)) continue;
    for (auto& part : splitLeaders(word->text)) {
      // "£ 12.50" printed with a gap is one price.
      if (!line.tokens.empty() && isCurrencySign(line.tokens.back().text)) {
        if (auto pence = menuPricePence(part)) {
          line.tokens.back() = {line.tokens.back().text + part, pence, std::min(line.tokens.back().confidence, word->confidence)};
          continue;
        }
      }
      std::string_view bare = part;
      while (!bare.empty() && (bare.back() == ',' || bare.back() == ';')) bare.remove_suffix(1);
      line.tokens.push_back({part, menuPricePence(bare), word->confidence});
    }
  }
  return line;
}

// Splits words into columns at the widest empty vertical strip near the middle, recursively;
// large print (titles, headings) may cross a gutter and is left out of the search.
void splitColumns(std::vector<const MenuWord*> words, double largePrint, std::vector<std::vector<const MenuWord*>>& out) {
  if (words.size() < 4) {
    if (!words.empty()) out.push_back(std::move(words));
    return;
  }
  std::vector<std::pair<double, double>> spans;
  double left = 1e300, right = -1e300, heights = 0;
  for (const MenuWord* word : words) {
    left = std::min(left, word->left);
    right = std::max(right, word->left + word->width);
    heights += word->height;
    if (word->size() < largePrint) spans.emplace_back(word->left, word->left + word->width);
  }
  const double extent = right - left;
  const double lineHeight = heights / double(words.size());
  std::sort(spans.begin(), spans.end());
  if (spans.empty()) {
    out.push_back(std::move(words));
    return;
  }
  // Gaps no word crosses, widest first. A gutter has text on both sides and text just right of
  // it, where the next column's lines start; the gap between a column's names and its
  // right-aligned prices has nothing but prices just right of it, even when another column
  // further right makes that whole side mostly text.
  struct Gap {
    double width, middle, end;
  };
  std::vector<Gap> gaps;
  double reach = spans.front().first;
  for (const auto& [from, to] : spans) {
    const double middle = (from + reach) / 2;
    if (from - reach >= std::max(extent * 0.03, lineHeight * 1.5) && middle > left + extent * 0.2 && middle < right - extent * 0.2)
      gaps.push_back({from - reach, middle, from});
    reach = std::max(reach, to);
  }
  std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.width > b.width; });
  const auto isText = [](const MenuWord* word) {
    return !menuPricePence(word->text) &&
           std::any_of(word->text.begin(), word->text.end(), [](unsigned char c) { return std::isalpha(c); });
  };
  const auto textShare = [&](const auto& counted) {
    int all = 0, text = 0;
    for (const MenuWord* word : words) {
      if (!counted(word)) continue;
      ++all;
      text += isText(word) ? 1 : 0;
    }
    return all == 0 ? 0.0 : double(text) / all;
  };
  std::optional<double> found;
  for (const Gap& gap : gaps) {
    const auto leftOf = [&](const MenuWord* w) { return w->left + w->width / 2 < gap.middle; };
    // Large print may cross the gap and says nothing about what starts there.
    const auto justRight = [&](const MenuWord* w) {
      return !leftOf(w) && w->size() < largePrint && w->left < gap.end + lineHeight * 4;
    };
    if (textShare(leftOf) >= 0.4 && textShare([&](const MenuWord* w) { return !leftOf(w); }) >= 0.4 &&
        textShare(justRight) >= 0.5) {
      found = gap.middle;
      break;
    }
  }
  if (!found) {
    out.push_back(std::move(words));
    return;
  }
  const double gutter = *found;
  std::vector<const MenuWord*> leftWords, rightWords;
  for (const MenuWord* word : words) (word->left + word->width / 2 < gutter ? leftWords : rightWords).push_back(word);
  splitColumns(std::move(leftWords), largePrint, out);
  splitColumns(std::move(rightWords), largePrint, out);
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

// "Small 3.50 Large 4.50": two or more runs of one to three words, each closed by a price.
std::optional<std::vector<std::pair<std::string, std::int64_t>>> sizePairs(const ParsedLine& line) {
  std::vector<std::pair<std::string, std::int64_t>> pairs;
  std::size_t start = 0;
  for (std::size_t at = 0; at < line.tokens.size(); ++at) {
    if (!line.tokens[at].pence) continue;
    const std::size_t words = at - start;
    if (words < 1 || words > 3) return std::nullopt;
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

class MenuParser {
 public:
  void page(const MenuPageWords& page, double bodySize) {
    std::vector<const MenuWord*> words;
    for (const auto& word : page.words)
      if (!word.text.empty()) words.push_back(&word);
    std::vector<std::vector<const MenuWord*>> columns;
    splitColumns(std::move(words), bodySize * 1.25, columns);
    for (auto& column : columns) this->column(linesOf(std::move(column)), bodySize);
  }

  cloud::ValueMap draft() {
    closeDish();
    cloud::ValueArray categories;
    for (const auto& name : categoryOrder_) {
      const bool used = std::any_of(dishes_.begin(), dishes_.end(), [&](const ParsedDish& d) { return d.category == name; });
      if (used) categories.push_back(cloud::ValueMap{{"name", name}});
    }
    cloud::ValueArray items;
    for (const auto& dish : dishes_) items.push_back(itemMap(dish));
    return {{"categories", categories}, {"presetGroups", cloud::ValueArray{}}, {"items", items}, {"warnings", cloud::ValueArray{}}};
  }

 private:
  void column(const std::vector<ParsedLine>& lines, double bodySize) {
    closeDish();
    std::size_t linesSinceDish = 0;
    for (std::size_t at = 0; at < lines.size(); ++at) {
      const ParsedLine& line = lines[at];
      const ParsedLine* next = at + 1 < lines.size() ? &lines[at + 1] : nullptr;
      ++linesSinceDish;
      const bool price = line.tokens.back().pence.has_value();
      const bool priceFollows = next && isLonePrice(*next);

      if (!price && !priceFollows && (line.size >= bodySize * 1.25 || (looksUpperCase(line) && line.tokens.size() <= 4))) {
        closeDish();
        category_ = joined(line.tokens, 0, line.tokens.size());
        if (std::find(categoryOrder_.begin(), categoryOrder_.end(), category_) == categoryOrder_.end())
          categoryOrder_.push_back(category_);
        seenHeading_ = true;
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
      if (price) {
        startDish(line);
        linesSinceDish = 0;
        continue;
      }
      if (priceFollows) {
        startDish(line);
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
      // restaurant's name, address or opening times above the menu).
      if (!seenHeading_ && !open_) continue;
      startDish(line);
      linesSinceDish = 0;
    }
    closeDish();
  }

  void startDish(const ParsedLine& line) {
    closeDish();
    ParsedDish dish;
    dish.category = category_;
    dish.nameSize = line.size;
    dish.doubtful = isDoubtful(line);
    std::size_t first = 0;
    if (line.tokens.size() > 1 && isSerial(line.tokens[0].text) && !line.tokens[1].pence) first = 1;
    std::size_t end = line.tokens.size();
    while (end > first && (line.tokens[end - 1].pence || isSeparator(line.tokens[end - 1].text))) --end;
    dish.name = joined(line.tokens, first, end);
    open_ = std::move(dish);
    takePrices(line, end);
  }

  void takePrices(const ParsedLine& line, std::size_t from) {
    int found = 0;
    for (std::size_t at = from; at < line.tokens.size(); ++at) {
      if (!line.tokens[at].pence) continue;
      if (found++ == 0) {
        open_->pence = line.tokens[at].pence;
        open_->doubtful = open_->doubtful || line.tokens[at].confidence < kMenuDoubtfulConfidence;
      }
    }
    if (found > 1) addWarningOnce(open_->warnings, kMenuSecondPriceWarning);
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
    dishes_.push_back(std::move(dish));
  }

  static cloud::ValueMap itemMap(const ParsedDish& dish) {
    cloud::ValueArray groups;
    for (const auto& choice : dish.choices) {
      cloud::ValueArray options;
      for (const auto& [name, delta] : choice.answers)
        options.push_back(cloud::ValueMap{{"name", name}, {"priceDelta", delta}, {"isDefault", false}});
      const auto count = std::int64_t(choice.answers.size());
      groups.push_back(cloud::ValueMap{{"name", choice.name},
                                       {"type", choice.multi ? "multiChoice" : "singleChoice"},
                                       {"required", choice.required},
                                       {"minSelections", choice.required ? 1 : 0},
                                       {"maxSelections", choice.multi ? count : 1},
                                       {"options", options}});
    }
    cloud::ValueArray warnings;
    for (const auto& warning : dish.warnings) warnings.push_back(warning);
    return {{"name", dish.name},
            {"category", dish.category},
            {"basePrice", double(dish.pence.value_or(0)) / 100.0},
            {"description", dish.description},
            {"isAvailable", true},
            {"optionGroups", groups},
            {"warnings", warnings}};
  }

  std::vector<ParsedDish> dishes_;
  std::optional<ParsedDish> open_;
  std::vector<std::string> categoryOrder_;
  std::string category_;
  bool seenHeading_ = false;
};

// The size most of the text is printed in, weighted by words.
double bodySizeOf(const std::vector<MenuPageWords>& pages) {
  std::vector<double> sizes;
  for (const auto& page : pages)
    for (const auto& word : page.words)
      if (!word.text.empty()) sizes.push_back(word.size());
  if (sizes.empty()) return 0;
  std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
  return sizes[sizes.size() / 2];
}

}  // namespace

cloud::ValueMap parseMenuWords(const std::vector<MenuPageWords>& pages) {
  MenuParser parser;
  const double bodySize = bodySizeOf(pages);
  for (const auto& page : pages) parser.page(page, bodySize);
  return parser.draft();
}

}  // namespace quorvel
