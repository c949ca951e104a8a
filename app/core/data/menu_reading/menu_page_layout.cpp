#include "core/data/menu_reading/menu_page_layout.h"

#include "core/data/menu_reading/menu_price_token.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel {

namespace {

using Words = std::vector<const MenuWord*>;

// A gutter is at least this many times the size of the text beside it: wider than the blanks
// between words and the blanks around a price set after its name.
constexpr double kGutterInSizes = 0.9;
// Lines may cross a gutter (a footer, a subtitle) while they stand for at most this share of the
// height of the text around it.
constexpr double kCrossingShare = 0.35;
constexpr int kDeepestCut = 16;

double right(const MenuWord* w) { return w->left + w->width; }
double bottom(const MenuWord* w) { return w->top + w->height; }
double centreX(const MenuWord* w) { return w->left + w->width / 2; }
double centreY(const MenuWord* w) { return w->top + w->height / 2; }

bool isPriceWord(const MenuWord* w) { return looksLikeMenuPrice(w->text); }
// A drink's measure ("0.5l", "175 ml") set in a column of its own is no column of dishes.
bool isTextWord(const MenuWord* w) {
  return !isPriceWord(w) && !isMenuCurrencySign(w->text) && !isMenuMeasure(w->text) && !isMenuMeasureUnit(w->text) &&
         std::any_of(w->text.begin(), w->text.end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; });
}

// What each word of the page reads as, judged once: the cuts weigh every gap by its sides'
// words, over and over.
class WordKinds {
 public:
  explicit WordKinds(const MenuPageWords& page) : first_(page.words.data()) {
    kinds_.reserve(page.words.size());
    for (const MenuWord& word : page.words)
      kinds_.push_back(std::uint8_t((isTextWord(&word) ? kText : 0) | (isPriceWord(&word) ? kPrice : 0) |
                                    (word.hasLettersOrFigures() ? kLettersOrFigures : 0)));
  }
  bool text(const MenuWord* w) const { return of(w) & kText; }
  bool price(const MenuWord* w) const { return of(w) & kPrice; }
  bool lettersOrFigures(const MenuWord* w) const { return of(w) & kLettersOrFigures; }

 private:
  static constexpr std::uint8_t kText = 1, kPrice = 2, kLettersOrFigures = 4;
  std::uint8_t of(const MenuWord* w) const { return kinds_[std::size_t(w - first_)]; }
  const MenuWord* first_;
  std::vector<std::uint8_t> kinds_;
};

// The size of the region's text: words of letters or figures, not the dots of leaders, whose
// boxes are tiny.
double medianSize(const Words& words, double largePrint, const WordKinds& kinds) {
  std::vector<double> sizes;
  for (const MenuWord* w : words)
    if (w->size() < largePrint && kinds.lettersOrFigures(w)) sizes.push_back(w->size());
  if (sizes.empty()) return 0;
  std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
  return sizes[sizes.size() / 2];
}

// Rows of words whose middles stand level: lines, or in a region of columns, lines side by side.
std::vector<Words> rowsOf(Words words) {
  std::sort(words.begin(), words.end(), [](const MenuWord* a, const MenuWord* b) { return centreY(a) < centreY(b); });
  std::vector<Words> rows;
  double centre = 0, height = 0;
  for (const MenuWord* w : words) {
    if (!rows.empty() && std::abs(centreY(w) - centre) <= std::max(height, w->height) * 0.5) {
      rows.back().push_back(w);
    } else {
      rows.push_back({w});
      centre = centreY(w);
      height = w->height;
    }
  }
  return rows;
}

// A side of a gutter reads as menu text when its lines carry words, and, on a page that prints
// prices, prices too: the blank between names and the prices set apart from them leaves names
// alone on one side and prices alone on the other.
struct Side {
  double withText = 0;
  double withPrice = 0;
  std::size_t lines = 0;
};

Side sideOf(const Words& words, const WordKinds& kinds) {
  Side side;
  const auto rows = rowsOf(words);
  side.lines = rows.size();
  if (rows.empty()) return side;
  int text = 0, price = 0;
  const auto isText = [&](const MenuWord* w) { return kinds.text(w); };
  const auto isPrice = [&](const MenuWord* w) { return kinds.price(w); };
  for (const auto& row : rows) {
    text += std::any_of(row.begin(), row.end(), isText) ? 1 : 0;
    price += std::any_of(row.begin(), row.end(), isPrice) ? 1 : 0;
  }
  side.withText = double(text) / double(rows.size());
  side.withPrice = double(price) / double(rows.size());
  return side;
}

struct Gap {
  double from = 0;
  double to = 0;
  double width() const { return to - from; }
  double middle() const { return (from + to) / 2; }
  // A word crosses when it reaches well into the gap: a letter of a scanned column poking a few
  // pixels past the gap's measured edge belongs to its column.
  bool crossedBy(const MenuWord* w) const {
    const double inset = width() / 4;
    return w->left < to - inset && right(w) > from + inset;
  }
};

// Empty vertical strips of the region, left to right. The region is taken in strips of words that
// stand level (a line, or lines of columns side by side); a strip covering an x counts with its
// height, so a footer line barely counts against the columns above it.
std::vector<Gap> emptyStrips(const Words& words, double largePrint, double textSize) {
  Words small;
  for (const MenuWord* w : words)
    if (w->size() < largePrint) small.push_back(w);
  if (small.size() < 2) return {};
  std::sort(small.begin(), small.end(), [](const MenuWord* a, const MenuWord* b) { return a->top < b->top; });
  double left = small.front()->left, rightmost = right(small.front());
  for (const MenuWord* w : small) {
    left = std::min(left, w->left);
    rightmost = std::max(rightmost, right(w));
  }
  const double bin = std::max(textSize / 8, 1e-3);
  const auto bins = std::size_t(std::min(200'000.0, std::ceil((rightmost - left) / bin) + 1));
  std::vector<double> cover(bins, 0);
  double total = 0;
  std::size_t at = 0;
  while (at < small.size()) {
    double stripBottom = bottom(small[at]);
    const double stripTop = small[at]->top;
    std::size_t end = at + 1;
    while (end < small.size() && small[end]->top < stripBottom) stripBottom = std::max(stripBottom, bottom(small[end++]));
    const double height = std::max(stripBottom - stripTop, 1e-3);
    total += height;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t w = at; w < end; ++w)
      spans.emplace_back(std::size_t((small[w]->left - left) / bin),
                         std::min(bins - 1, std::size_t(std::max(0.0, std::ceil((right(small[w]) - left) / bin) - 1))));
    std::sort(spans.begin(), spans.end());
    // A line covers the blanks between its words too: only a blank as wide as a gutter is open.
    const auto blank = std::size_t(textSize * kGutterInSizes / bin);
    std::size_t reached = 0;
    for (auto [from, to] : spans) {
      if (reached > 0 && from < reached + blank) from = reached;
      from = std::max(from, reached);
      for (std::size_t b = from; b <= to; ++b) cover[b] += height;
      reached = std::max(reached, to + 1);
    }
    at = end;
  }
  std::vector<Gap> gaps;
  std::size_t b = 0;
  while (b < bins) {
    if (cover[b] <= total * kCrossingShare && b > 0) {
      std::size_t end = b;
      while (end < bins && cover[end] <= total * kCrossingShare) ++end;
      if (end < bins) {
        // Gutters are the least covered stretches of the strip: where only the crossing lines
        // stand, not where a few long lines reach in from a column. A short column beside the
        // strip counts as little covered too, so every such stretch wide enough is a gap, not
        // only the widest (a column's blank between names and prices would hide the gutter).
        const double least = *std::min_element(cover.begin() + std::ptrdiff_t(b), cover.begin() + std::ptrdiff_t(end));
        for (std::size_t from = b; from < end;) {
          if (cover[from] > least) {
            ++from;
            continue;
          }
          std::size_t to = from;
          while (to < end && cover[to] <= least) ++to;
          const Gap gap{left + double(from) * bin, left + double(to) * bin};
          if (gap.width() >= textSize * kGutterInSizes) gaps.push_back(gap);
          from = to;
        }
      }
      b = end;
    } else {
      ++b;
    }
  }
  return gaps;
}

// What one vertical slice of a region holds between its empty strips: dish names and other
// words, only prices (a column of prices set apart from the names), or neither (dish numbers).
enum class SliceKind { text, prices, other };

SliceKind kindOf(const Words& slice, const WordKinds& kinds) {
  const Side side = sideOf(slice, kinds);
  if (side.lines > 0 && side.withText >= 0.5) return SliceKind::text;
  if (side.lines > 0 && side.withPrice >= 0.5) return SliceKind::prices;
  return SliceKind::other;
}

// The gutters between columns, widest first, among the region's empty strips. Those also part a
// column's names from its prices set apart (or its dish numbers from the names), so the region
// is cut into slices at every strip and the slices read as columns: where prices follow their
// names a column starts at a slice of names after a slice of prices or names; where prices lead
// (a region whose first slice is prices) a column ends at a slice of names.
std::vector<Gap> guttersOf(const Words& words, double largePrint, double textSize, const WordKinds& kinds) {
  auto gaps = emptyStrips(words, largePrint, textSize);
  if (gaps.empty()) return {};
  std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& c) { return a.from < c.from; });
  std::vector<Words> slices(gaps.size() + 1);
  for (const MenuWord* w : words) {
    if (std::any_of(gaps.begin(), gaps.end(), [&](const Gap& gap) { return gap.crossedBy(w); })) continue;
    const auto slice = std::count_if(gaps.begin(), gaps.end(), [&](const Gap& gap) { return gap.middle() < centreX(w); });
    slices[std::size_t(slice)].push_back(w);
  }
  std::vector<SliceKind> sliceKinds;
  for (const auto& slice : slices) sliceKinds.push_back(kindOf(slice, kinds));
  const auto firstFilled = std::find_if(slices.begin(), slices.end(), [](const Words& s) { return !s.empty(); });
  const bool pricesLead = firstFilled != slices.end() && sliceKinds[std::size_t(firstFilled - slices.begin())] == SliceKind::prices;
  const auto textAt = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at)
      if (sliceKinds[at] == SliceKind::text) return true;
    return false;
  };
  std::vector<Gap> gutters;
  for (std::size_t at = 0; at < gaps.size(); ++at) {
    const SliceKind before = sliceKinds[at], after = sliceKinds[at + 1];
    const bool gutter = pricesLead ? before == SliceKind::text && textAt(at + 1, sliceKinds.size())
                                   : after != SliceKind::prices && before != SliceKind::other && textAt(0, at + 1) &&
                                         textAt(at + 1, sliceKinds.size());
    if (!gutter) continue;
    Words leftSide, rightSide;
    for (const MenuWord* w : words)
      if (!gaps[at].crossedBy(w)) (centreX(w) < gaps[at].middle() ? leftSide : rightSide).push_back(w);
    const Side l = sideOf(leftSide, kinds), r = sideOf(rightSide, kinds);
    if (l.lines < 2 || r.lines < 2 || l.withText < 0.3 || r.withText < 0.3) continue;
    gutters.push_back(gaps[at]);
  }
  std::sort(gutters.begin(), gutters.end(), [](const Gap& a, const Gap& c) { return a.width() > c.width(); });
  return gutters;
}

// `inherited`: the gutters of the regions this one was cut from. A band of one line (around a
// line that crossed one gutter) has too few lines to show its own, yet its words stand in the
// columns above and below it.
void cut(Words words, double largePrint, bool across, int depth, const std::vector<Gap>& inherited,
         const WordKinds& kinds, std::vector<MenuTextBlock>& out) {
  const double textSize = medianSize(words, largePrint, kinds);
  std::vector<Gap> gutters;
  if (words.size() >= 4 && textSize > 0 && depth <= kDeepestCut) gutters = guttersOf(words, largePrint, textSize, kinds);
  const auto split = [&](const Gap& gap, const std::vector<Gap>& known) {
    Words leftSide, rightSide;
    for (const MenuWord* w : words) (centreX(w) < gap.middle() ? leftSide : rightSide).push_back(w);
    if (leftSide.empty() || rightSide.empty()) return false;
    cut(std::move(leftSide), largePrint, across, depth + 1, known, kinds, out);
    cut(std::move(rightSide), largePrint, across, depth + 1, known, kinds, out);
    return true;
  };
  if (gutters.empty()) {
    for (const Gap& gap : inherited)
      if (depth <= kDeepestCut && std::none_of(words.begin(), words.end(), [&](const MenuWord* w) { return gap.crossedBy(w); }) &&
          split(gap, inherited))
        return;
    if (!words.empty()) out.push_back({std::move(words), across});
    return;
  }
  std::vector<Gap> known = gutters;
  known.insert(known.end(), inherited.begin(), inherited.end());
  const Gap& gap = gutters.front();
  // Bands across the gutter: around each line that crosses it, and the stretches between.
  std::vector<std::pair<double, double>> crossing;
  for (const MenuWord* w : words)
    if (gap.crossedBy(w)) crossing.emplace_back(w->top, bottom(w));
  if (crossing.empty()) {
    split(gap, known);
    return;
  }
  std::sort(crossing.begin(), crossing.end());
  std::vector<std::pair<double, double>> bands;
  for (const auto& [top, low] : crossing) {
    if (!bands.empty() && top <= bands.back().second) bands.back().second = std::max(bands.back().second, low);
    else bands.emplace_back(top, low);
  }
  // Stretch k (even) lies above crossing band k/2; crossing band j is part 2j + 1.
  std::vector<Words> parts(bands.size() * 2 + 1);
  for (const MenuWord* w : words) {
    const double y = centreY(w);
    std::size_t part = 0;
    for (const auto& [top, low] : bands) {
      if (y < top) break;
      part += y <= low ? 1 : 2;
      if (y <= low) break;
    }
    parts[part].push_back(w);
  }
  const auto nonEmpty = std::count_if(parts.begin(), parts.end(), [](const Words& p) { return !p.empty(); });
  if (nonEmpty <= 1) {
    out.push_back({std::move(words), across});
    return;
  }
  for (std::size_t part = 0; part < parts.size(); ++part)
    if (!parts[part].empty()) cut(std::move(parts[part]), largePrint, across || part % 2 == 1, depth + 1, known, kinds, out);
}

}  // namespace

std::vector<MenuTextBlock> menuPageBlocks(const MenuPageWords& page, double largePrint) {
  Words words;
  for (const auto& word : page.words)
    if (!word.text.empty()) words.push_back(&word);
  std::vector<MenuTextBlock> blocks;
  const WordKinds kinds(page);
  cut(std::move(words), largePrint, false, 0, {}, kinds, blocks);
  return blocks;
}

}  // namespace quorvel
