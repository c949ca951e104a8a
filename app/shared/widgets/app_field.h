#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace quorvel {

class AppFieldBase;

// The failing field an attempt moves to: the smallest y of its top-left corner in window
// coordinates, then the smallest x, then the first collected. A field not laid out (none) is
// infinitely far away.
int pickTopmost(const std::vector<std::optional<QPointF>>& corners);

// Holds the "submitted" state of the fields inside it: no errors show before the first attempt
// to submit; from then on they follow every change.
class AppForm : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool submitted READ submitted NOTIFY submittedChanged)

 public:
  explicit AppForm(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  ~AppForm() override;

  // The nearest enclosing form of `item` (the item itself when it is one), or none.
  static AppForm* maybeOf(const QQuickItem* item);
  // Whether the nearest enclosing form has been submitted; false outside any form.
  static bool submittedOf(const QQuickItem* item);

  bool submitted() const { return submitted_; }
  // True when no field fails; else moves to the topmost failing field and gives false.
  Q_INVOKABLE bool attempt();
  Q_INVOKABLE void reset();

  void add(AppFieldBase* field);
  void remove(AppFieldBase* field);
  const QList<QPointer<AppFieldBase>>& fields() const { return fields_; }

 Q_SIGNALS:
  void submittedChanged();

 private:
  void moveTo(QQuickItem* field);

  QList<QPointer<AppFieldBase>> fields_;
  bool submitted_ = false;
};

// A labelled field: shows its label, a required marker and its error once the form was
// submitted (`liveError` at once). The caller computes the errors; the field validates nothing.
class AppFieldBase : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
  Q_PROPERTY(bool required READ required WRITE setRequired NOTIFY labelChanged)
  Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
  Q_PROPERTY(QString liveError READ liveError WRITE setLiveError NOTIFY errorChanged)
  Q_PROPERTY(QString shownError READ shownError NOTIFY errorChanged)

 public:
  explicit AppFieldBase(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  ~AppFieldBase() override;

  QString label() const { return label_; }
  void setLabel(const QString& label);
  bool required() const { return required_; }
  void setRequired(bool required);
  QString error() const { return error_; }
  void setError(const QString& error);
  QString liveError() const { return liveError_; }
  void setLiveError(const QString& error);

  bool fails() const { return !error_.isEmpty() || !liveError_.isEmpty(); }
  QString shownError() const;
  AppForm* form() const { return form_; }

  // Joins the nearest enclosing form, leaving the one it was in (never registered twice).
  void rejoin();
  // The form is going away.
  void leave(AppForm* form);

 Q_SIGNALS:
  void labelChanged();
  void errorChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  QString label_, error_, liveError_;
  bool required_ = false;
  QPointer<AppForm> form_;
  QMetaObject::Connection submittedLink_;
};

}  // namespace quorvel
