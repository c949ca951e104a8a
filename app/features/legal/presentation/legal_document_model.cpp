/*
 * Loads one legal document and turns it into a banner and typed rows for a view. A new slug or a
 * retry goes through read(), which queues the work on the event loop; the queued step picks the
 * asset from the slug, runs reader_ and the parser, and hands the blocks to show(). The loading,
 * failed, banner and slug values share the changed() signal, so each step sets its flags before
 * emitting. A generation counter decides which queued read may still publish.
 */
#include "features/legal/presentation/legal_document_model.h"

#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "features/legal/models/legal_document.h"
#include "features/legal/presentation/legal_span.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace quorvel {

// Nothing is read here: loading_ starts true and stays so until a slug change or tryAgain() starts
// a read. The role names must match the ones the view asks for.
LegalDocumentModel::LegalDocumentModel(QObject* parent)
    : QObject(parent),
      blocks_(std::make_unique<RowList<LegalBlockRow>>(
          std::vector<RowRole<LegalBlockRow>>{{"kind", [](const LegalBlockRow& row) { return QVariant(row.kind); }},
                                              {"text", [](const LegalBlockRow& row) { return QVariant(row.text); }},
                                              {"level", [](const LegalBlockRow& row) { return QVariant(row.level); }},
                                              {"items", [](const LegalBlockRow& row) { return QVariant(row.items); }},
                                              {"cards", [](const LegalBlockRow& row) { return QVariant(row.cards); }}},
          [](const LegalBlockRow& row) { return row.key; }, this)),
      reader_(&readBundledAsset) {}

LegalDocumentModel::~LegalDocumentModel() = default;

QString LegalDocumentModel::readBundledAsset(const QString& path) {
  QFile file(QStringLiteral(":/") + path);
  if (!file.open(QIODevice::ReadOnly)) throw StateError("Couldn't read the asset " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

void LegalDocumentModel::setSlug(const QString& slug) {
  // Setting the same slug again starts no read; tryAgain() is the way to reload the current
  // document.
  if (slug_ == slug) return;
  slug_ = slug;
  Q_EMIT changed();
  read();
}

// Worked out from the slug on each call, so it is right before the asset has loaded; an unknown
// slug gives an empty title.
QString LegalDocumentModel::title() const {
  const auto document = legalDocumentFromSlug(slug_);
  return document ? titleOf(*document) : QString();
}

void LegalDocumentModel::read() {
  // Each read takes a new number. If the slug goes to A (1) and then B (2) before the event loop
  // turns, A's callback finds 1 against 2 and returns, so only B is read.
  const int generation = ++generation_;
  loading_ = true;
  failed_ = false;
  Q_EMIT changed();
  QPointer<LegalDocumentModel> self(this);
  // The zero delay lets changed() announce the loading state before the reading and parsing occupy
  // the thread.
  QTimer::singleShot(0, this, [self, generation] {
    if (!self || generation != self->generation_) return;
    std::vector<LegalBlock> blocks;
    try {
      const auto document = legalDocumentFromSlug(self->slug_);
      if (!document) throw ArgumentError("No legal document \"" + self->slug_.toStdString() + "\"");
      blocks = parseLegalMarkdown(self->reader_(assetOf(*document)));
    } catch (...) {
      // An unknown slug, a failed read and a parser error all end here, as one failed state with
      // the slug in the report.
      ErrorReporter::report(std::current_exception(), {}, QStringLiteral("legal document: ") + self->slug_);
      self->loading_ = false;
      self->failed_ = true;
      Q_EMIT self->changed();
      return;
    }
    self->show(blocks);
  });
}

void LegalDocumentModel::show(const std::vector<LegalBlock>& blocks) {
  const auto document = legalDocumentFromSlug(slug_);
  const auto versionIndex = legalVersionLineIndex(blocks);
  QStringList bannerParts;
  if (const auto version = document ? versionOf(*document) : std::nullopt) {
    // The version is plain text put into hand-written markup, so it is escaped here; legalSpan
    // escapes its own runs.
    bannerParts << QStringLiteral("<b>Version ") + version->toHtmlEscaped() + QStringLiteral("</b>");
  }
  // The index must point at a paragraph, because std::get throws for any other kind of block.
  if (versionIndex) bannerParts << legalSpan(std::get<LegalParagraph>(blocks[*versionIndex]).runs);
  banner_ = bannerParts.join(QStringLiteral("<br>"));
  std::vector<LegalBlockRow> rows;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    // The version line already stands in the banner, so it is left out of the rows.
    if (versionIndex && *versionIndex == k) continue;
    const LegalBlock& block = blocks[k];
    LegalBlockRow row;
    // The key is the place in the parsed blocks, not in the rows: with the version line at 1, the
    // keys run 0, 2, 3.
    row.key = QString::number(k);
    if (const auto* heading = std::get_if<LegalHeading>(&block)) {
      row.kind = QStringLiteral("heading");
      row.level = heading->level;
      row.text = legalSpan(heading->runs);
    } else if (const auto* paragraph = std::get_if<LegalParagraph>(&block)) {
      row.kind = QStringLiteral("paragraph");
      row.text = legalSpan(paragraph->runs);
    } else if (const auto* bullets = std::get_if<LegalBullets>(&block)) {
      row.kind = QStringLiteral("bullets");
      for (const LegalRuns& item : bullets->items) row.items.push_back(legalSpan(item));
    } else if (const auto* table = std::get_if<LegalTable>(&block)) {
      // One card per body row; each cell under its header cell's text, when that has one.
      row.kind = QStringLiteral("table");
      for (const auto& body : table->rows) {
        QVariantList cells;
        for (std::size_t i = 0; i < body.size(); ++i) {
          // A row may be longer than the header: with two header cells, a third cell gets an empty
          // label instead of an out-of-range read.
          const QString label = i < table->header.size() ? plainText(table->header[i]).trimmed() : QString();
          cells.push_back(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("text"), legalSpan(body[i])}});
        }
        // push_back stores the whole list as one element, keeping each table row a separate card;
        // appending it with += would splice its cells into one flat list.
        row.cards.push_back(cells);
      }
    } else {
      row.kind = QStringLiteral("divider");
    }
    rows.push_back(std::move(row));
  }
  // The rows go in before loading_ is cleared, so a listener to changed() finds the finished
  // document.
  blocks_->replace(std::move(rows));
  loading_ = false;
  failed_ = false;
  Q_EMIT changed();
}

}  // namespace quorvel
