#pragma once

#include "features/legal/models/legal_markdown.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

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
  // Each block: kind ("heading", "paragraph", "bullets", "table", "divider"), text, level,
  // items (styled texts), cards (a list of rows, each a list of {label, text}).
  Q_PROPERTY(QVariantList blocks READ blocks NOTIFY changed)
 public:
  // Reads an asset's text; throws when it cannot. Tests replace it.
  using AssetReader = std::function<QString(const QString& path)>;

  explicit LegalDocumentModel(QObject* parent = nullptr);

  QString slug() const { return slug_; }
  void setSlug(const QString& slug);
  QString title() const;
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  static QString failureText() { return QStringLiteral("This document couldn't be opened."); }
  static QString tryAgainLabel() { return QStringLiteral("Try Again"); }
  QString banner() const { return banner_; }
  QVariantList blocks() const { return blocks_; }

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
  QVariantList blocks_;
  AssetReader reader_;
  int generation_ = 0;
};

}  // namespace quorvel
