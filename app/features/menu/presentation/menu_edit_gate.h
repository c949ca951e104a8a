#pragma once

// Who sees the menu's editing controls: editors see them, a member who may edit but is in
// training mode sees the training note in their place, everyone else sees nothing.

#include "core/providers/async_value.h"
#include "features/auth/models/member_model.h"
#include "core/data/sales/training_mode_provider.h"
#include "features/auth/providers/member_providers.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "shared/widgets/watched.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

enum class MenuGateShows { nothing = 0, controls = 1, trainingNote = 2 };

// `editable` is menuEditableProvider; the member and training mode as they stand.
MenuGateShows menuGateShows(bool editable, const MemberValue& member, const AsyncValue<bool>& training);

inline const QString kMenuLockedInTrainingText = QStringLiteral("Leave training mode to edit the menu.");

// The gate's decision for MenuEditGate.qml, kept current from the window's providers.
class MenuEditGateModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  // 0 nothing, 1 the controls, 2 the training note.
  Q_PROPERTY(int shows READ shows NOTIFY showsChanged)
  Q_PROPERTY(QString trainingText READ trainingText CONSTANT)

 public:
  explicit MenuEditGateModel(QObject* parent = nullptr);

  int shows() const { return int(shows_); }
  static QString trainingText() { return kMenuLockedInTrainingText; }

 Q_SIGNALS:
  void showsChanged();

 private:
  void decide();

  MenuGateShows shows_ = MenuGateShows::nothing;
  WatchedOf<decltype(menuEditableProvider)> editable_{*this, menuEditableProvider, [this] { decide(); }};
  WatchedOf<decltype(currentMemberProvider)> member_{*this, currentMemberProvider, [this] { decide(); }};
  WatchedOf<decltype(trainingModeProvider)> training_{*this, trainingModeProvider, [this] { decide(); }};
  // A container gone (or none yet) shows nothing.
  ContainerBound decided_{*this, [this](ProviderContainer&) { decide(); }, [this] { decide(); }};
};

}  // namespace quorvel
