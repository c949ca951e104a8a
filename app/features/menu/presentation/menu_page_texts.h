#pragma once

// The words of the Menu page's tabs, as pure functions so their grammar is tested on its own.

#include "shared/widgets/app_action.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorvel {

// "1 dish", else "<n> dishes" (also for 0).
QString dishCountText(std::int64_t n);
// "asks no choices", "asks 1 choice", "asks <n> choices".
QString asksChoicesText(std::int64_t n);
// dishCountText + " · " + asksChoicesText.
QString categorySummary(std::int64_t dishes, std::int64_t choices);
QString categoryChoicesHint(const QString& name, bool hasChoices);
// "Own price on 1 answer", else "Own prices on <n> answers".
QString ownPricesNote(std::int64_t n);
// The question asked before staged edits of the named category or choice are thrown away.
RiskQuestion discardChangesConfirm(const QString& name);

// Where a choice is used: its categories' names, then " + " and the dishes that ask it themselves
// outside those categories; "Not used yet" for neither.
QString choiceUsedWhere(const QStringList& categoryNames, std::int64_t n);
// "A", "A and B", "A, B and C" (no comma before "and").
QString listedNames(const QStringList& names);
QString choiceCategoriesHint(const QStringList& categoryNames);
// The toast after a usage save: the added count with its noun, the removed one bare when both.
QString choiceUsageSavedMessage(std::int64_t added, std::int64_t removed);

}  // namespace quorvel
