#include "features/legal/presentation/legal_document_model.h"

#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "features/legal/models/legal_document.h"
#include "features/legal/presentation/legal_span.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

namespace quorvel {

namespace {

QVariantMap legalRow(const QString& kind) { return QVariantMap{{QStringLiteral("kind"), kind}}; }

}  // namespace

LegalDocumentModel::LegalDocumentModel(QObject* parent) : QObject(parent), reader_(&readBundledAsset) {}

QString LegalDocumentModel::readBundledAsset(const QString& path) {
  QFile file(QStringLiteral(":/") + path);
  if (!file.open(QIODevice::ReadOnly)) throw StateError("Couldn't read the asset " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

void LegalDocumentModel::setSlug(const QString& slug) {
  if (slug_ == slug) return;
  slug_ = slug;
  Q_EMIT changed();
  read();
}

QString LegalDocumentModel::title() const {
  const auto document = legalDocumentFromSlug(slug_);
  return document ? titleOf(*document) : QString();
}

void LegalDocumentModel::read() {
  const int generation = ++generation_;
  loading_ = true;
  failed_ = false;
  Q_EMIT changed();
  QPointer<LegalDocumentModel> self(this);
  QTimer::singleShot(0, this, [self, generation] {
    if (!self || generation != self->generation_) return;
    std::vector<LegalBlock> blocks;
    try {
      const auto document = legalDocumentFromSlug(self->slug_);
      if (!document) throw ArgumentError("No legal document \"" + self->slug_.toStdString() + "\"");
      blocks = parseLegalMarkdown(self->reader_(assetOf(*document)));
    } catch (...) {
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
    bannerParts << QStringLiteral("<b>Version ") + version->toHtmlEscaped() + QStringLiteral("</b>");
  }
  if (versionIndex) bannerParts << legalSpan(std::get<LegalParagraph>(blocks[*versionIndex]).runs);
  banner_ = bannerParts.join(QStringLiteral("<br>"));
  blocks_.clear();
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (versionIndex && *versionIndex == k) continue;
    const LegalBlock& block = blocks[k];
    if (const auto* heading = std::get_if<LegalHeading>(&block)) {
      QVariantMap row = legalRow(QStringLiteral("heading"));
      row[QStringLiteral("level")] = heading->level;
      row[QStringLiteral("text")] = legalSpan(heading->runs);
      blocks_.push_back(row);
    } else if (const auto* paragraph = std::get_if<LegalParagraph>(&block)) {
      QVariantMap row = legalRow(QStringLiteral("paragraph"));
      row[QStringLiteral("text")] = legalSpan(paragraph->runs);
      blocks_.push_back(row);
    } else if (const auto* bullets = std::get_if<LegalBullets>(&block)) {
      QVariantMap row = legalRow(QStringLiteral("bullets"));
      QVariantList items;
      for (const LegalRuns& item : bullets->items) items.push_back(legalSpan(item));
      row[QStringLiteral("items")] = items;
      blocks_.push_back(row);
    } else if (const auto* table = std::get_if<LegalTable>(&block)) {
      // One card per body row; each cell under its header cell's text, when that has one.
      QVariantMap row = legalRow(QStringLiteral("table"));
      QVariantList cards;
      for (const auto& body : table->rows) {
        QVariantList cells;
        for (std::size_t i = 0; i < body.size(); ++i) {
          const QString label = i < table->header.size() ? plainText(table->header[i]).trimmed() : QString();
          cells.push_back(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("text"), legalSpan(body[i])}});
        }
        cards.push_back(cells);
      }
      row[QStringLiteral("cards")] = cards;
      blocks_.push_back(row);
    } else {
      blocks_.push_back(legalRow(QStringLiteral("divider")));
    }
  }
  loading_ = false;
  failed_ = false;
  Q_EMIT changed();
}

}  // namespace quorvel
