#pragma once

// The decisions behind ChoiceCard.qml: one choice of a dish as it is asked, its rows, hint and
// problem. The dish choices dialog and the choice editor's preview show it.

#include "features/menu/models/dish_choice_picks.h"
#include "features/menu/models/menu_choice.h"
#include "shared/widgets/row_list.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// One row of a choice card, keyed by its answer ("None" is the answer "").
struct ChoiceAnswerRow {
  QString answerId;
  QString name;
  double price = 0;
  bool showsPrice = false;
  bool checked = false;
  bool operator==(const ChoiceAnswerRow&) const = default;
};
std::vector<ChoiceAnswerRow> choiceAnswerRows(const MenuChoice& choice, const std::set<std::string>& picked,
                                              const ChoicePrices& ownPrices);

// One choice as a card shows it: the radio or check rows, the hint, the problem.
class ChoiceCardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant choice READ choice WRITE setChoice NOTIFY changed)
  Q_PROPERTY(QStringList picked READ picked WRITE setPicked NOTIFY changed)
  Q_PROPERTY(QVariant ownPrices READ ownPrices WRITE setOwnPrices NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(bool required READ required NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(bool radio READ radio NOTIFY changed)
  // Roles key ("choice-answer-<id>"), answerId, name, price, showsPrice, checked; a "None" row
  // first where it shows.
  Q_PROPERTY(quorvel::RowListModel* rows READ rows CONSTANT)

 public:
  explicit ChoiceCardModel(QObject* parent = nullptr);
  ~ChoiceCardModel() override;

  QVariant choice() const;
  void setChoice(const QVariant& choice);
  QStringList picked() const;
  void setPicked(const QStringList& picked);
  QVariant ownPrices() const;
  void setOwnPrices(const QVariant& prices);
  QString label() const { return QString::fromStdString(choice_.name); }
  bool required() const { return choice_.mustAsk; }
  QString hint() const { return choiceHint(choice_); }
  QString problem() const { return choicePicks(choice_, picked_).problem.value_or(QString()); }
  bool radio() const { return choice_.pick == ChoicePick::one; }
  RowList<ChoiceAnswerRow>* rows() const { return rows_.get(); }

  // The picks after a tap on a row (answer id "" is the "None" row).
  Q_INVOKABLE QStringList tapped(const QString& answerId, bool checked) const;

 Q_SIGNALS:
  void changed();

 private:
  MenuChoice choice_;
  std::set<std::string> picked_;
  ChoicePrices ownPrices_;
  std::unique_ptr<RowList<ChoiceAnswerRow>> rows_;
};

}  // namespace quorvel
