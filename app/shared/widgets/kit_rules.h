#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The kit's small decisions as QML calls them; each rule lives in its own C++ file and is
// tested there. Optional whole numbers come as undefined or null when absent.
class KitRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
  // How long after opening a dialog ignores a tap outside it (the second click of a double click).
  Q_PROPERTY(int dialogSettleMillis READ dialogSettleMillis CONSTANT)

 public:
  explicit KitRules(QObject* parent = nullptr) : QObject(parent) {}

  static QString supportEmail();
  static int dialogSettleMillis();

  Q_INVOKABLE bool dialogFullScreen(double windowWidth, double frameWidth) const;
  // A form dialog's note says why nothing can be submitted: only without a submit, not busy.
  Q_INVOKABLE bool formNoteShown(bool hasSubmit, bool busy) const { return !hasSubmit && !busy; }
  Q_INVOKABLE QString reasonError(const QString& text) const;
  Q_INVOKABLE QString promptError(const QString& text, const QString& emptyText, int limit,
                                  const QString& tooLongText) const;
  Q_INVOKABLE int cardColumns(double width, int cardCount) const;
  Q_INVOKABLE bool stepperCanDecrease(const QVariant& value, int minimum) const;
  Q_INVOKABLE bool stepperCanIncrease(const QVariant& value, const QVariant& maximum) const;
  Q_INVOKABLE int stepperIncreased(const QVariant& value, int minimum) const;
  Q_INVOKABLE int bagCountAfterTap(int current, int tapped) const;
  Q_INVOKABLE QString asyncText(int state, const QString& value, const QString& what) const;
  // With the mail opener of the container of the window that shows `context`.
  Q_INVOKABLE void openSupportMail(QQuickItem* context) const;
  Q_INVOKABLE QString priceLine(int currencyState, const QString& symbol, double amount, bool showPlus) const;
  // The glyph of a named icon in the icon font; the currency symbol matters for "money" only.
  Q_INVOKABLE QString iconGlyph(const QString& name, const QString& currencySymbol) const;
  Q_INVOKABLE bool iconFollowsCurrency(const QString& name) const;
  Q_INVOKABLE QStringList iconNames() const;
  // Where a scrolled view stands after showing a span of its content (a focused field).
  Q_INVOKABLE double scrolledToShow(double contentY, double viewHeight, double contentHeight, double top,
                                    double bottom) const;
  Q_INVOKABLE QString ownPriceLine(int currencyState, const QString& symbol, double own, double byDefault) const;
};

}  // namespace quorvel
