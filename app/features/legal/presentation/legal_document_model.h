#pragma once

#include "features/legal/models/legal_markdown.h"
#include "shared/widgets/row_list.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace quorvel {

// A block of a document as its page shows it, keyed by its place in the document.
struct LegalBlockRow {
  QString key;
  QString kind;  // "heading", "paragraph", "bullets", "table", "divider"
  QString text;  // styled text
  int level = 0;
  QVariantList items;  // a list's styled texts
  QVariantList cards;  // a table's rows, each a list of {label, text}
  bool operator==(const LegalBlockRow&) const = default;
};

// The brain of one legal document's page: reads its asset once, parses it, and gives the
// version banner and the blocks as plain rows for the view. "Try Again" reads again.
class LegalDocumentModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(QString failureText READ failureText CONSTANT)
  Q_PROPERTY(QString tryAgainLabel READ tryAgainLabel CONSTANT)
  Q_PROPERTY(QString banner READ banner NOTIFY changed)
  // Roles kind, text, level, items and cards.
  Q_PROPERTY(quorvel::RowListModel* blocks READ blocks CONSTANT)
 public:
  // Reads an asset's text; throws when it cannot. Tests replace it.
  using AssetReader = std::function<QString(const QString& path)>;

  explicit LegalDocumentModel(QObject* parent = nullptr);
  ~LegalDocumentModel() override;

  QString slug() const { return slug_; }
  void setSlug(const QString& slug);
  QString title() const;
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  static QString failureText() { return QStringLiteral("This document couldn't be opened."); }
  static QString tryAgainLabel() { return QStringLiteral("Try Again"); }
  QString banner() const { return banner_; }
  RowList<LegalBlockRow>* blocks() const { return blocks_.get(); }

  void setAssetReader(AssetReader reader) { reader_ = std::move(reader); }
  // Starts a new read; its result shows on the next turn of the event loop.
  Q_INVOKABLE void tryAgain() { read(); }

  // The app's resources.
  static QString readBundledAsset(const QString& path);

 Q_SIGNALS:
  void changed();

 private:
  void read();
  void show(const std::vector<LegalBlock>& blocks);

  QString slug_;
  bool loading_ = true;
  bool failed_ = false;
  QString banner_;
  std::unique_ptr<RowList<LegalBlockRow>> blocks_;
  AssetReader reader_;
  int generation_ = 0;
};

}  // namespace quorvel
