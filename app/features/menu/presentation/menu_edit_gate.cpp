#include "features/menu/presentation/menu_edit_gate.h"

#include "core/data/sales/training_mode_provider.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/menu/providers/menu_derived_providers.h"

namespace quorvel {

MenuGateShows menuGateShows(bool editable, const MemberValue& member, const AsyncValue<bool>& training) {
  if (editable) return MenuGateShows::controls;
  if (factState(member) != FactState::known || !member.value()) return MenuGateShows::nothing;
  if (member.value()->can("menuWrite") && factState(training) == FactState::known && training.value())
    return MenuGateShows::trainingNote;
  return MenuGateShows::nothing;
}

MenuEditGateModel::MenuEditGateModel(QQuickItem* parent) : ContainerItem(parent) {}

MenuEditGateModel::~MenuEditGateModel() = default;

void MenuEditGateModel::follow() {
  ProviderContainer* found = container();
  if (found == followed_) return;
  subscriptions_.clear();
  followed_ = found;
  if (found) {
    auto changed = [this](const auto&...) { decide(); };
    subscriptions_.push_back(found->listen(menuEditableProvider, changed));
    subscriptions_.push_back(found->listen(currentMemberProvider, changed));
    subscriptions_.push_back(found->listen(trainingModeProvider, changed));
  }
  decide();
}

void MenuEditGateModel::decide() {
  ProviderContainer* found = container();
  const MenuGateShows next =
      found ? menuGateShows(found->read(menuEditableProvider), found->read(currentMemberProvider),
                            found->read(trainingModeProvider))
            : MenuGateShows::nothing;
  if (next == shows_) return;
  shows_ = next;
  Q_EMIT showsChanged();
}

}  // namespace quorvel
