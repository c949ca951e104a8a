/*
 * Chooses between the controls, the training note and nothing, and signals only when the choice
 * changes. decide runs again when a watched value changes and when the container comes or goes.
 */
#include "features/menu/presentation/menu_edit_gate.h"

#include "core/providers/known.h"

#include <QPointer>

namespace quorvel {

MenuGateShows menuGateShows(bool editable, const MemberValue& member, const AsyncValue<bool>& training) {
  if (editable) return MenuGateShows::controls;
  // A member still loading, failed or absent gets nothing, not the note.
  if (factState(member) != FactState::known || !member.value()) return MenuGateShows::nothing;
  // Training must be known and on: a member with the right who is not editable for another reason
  // sees no note.
  if (member.value()->can("menuWrite") && factState(training) == FactState::known && training.value())
    return MenuGateShows::trainingNote;
  return MenuGateShows::nothing;
}

MenuEditGateModel::MenuEditGateModel(QObject* parent) : ScreenModel(parent) {}

void MenuEditGateModel::decide() {
  // Until each of the three has been read in the followed container, nothing shows.
  const MenuGateShows next = editable_.known() && member_.known() && training_.known()
                                 ? menuGateShows(editable_.value(), member_.value(), training_.value())
                                 : MenuGateShows::nothing;
  if (next == shows_) return;
  shows_ = next;
  Q_EMIT showsChanged();
}

}  // namespace quorvel
