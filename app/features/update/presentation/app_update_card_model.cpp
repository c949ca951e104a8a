/*
 * Formats the watched app version as "Quorvel " plus its label and hands it to showAsyncValue,
 * which fills the card's fact.
 */
#include "features/update/presentation/app_update_card_model.h"

namespace quorvel {

AppUpdateCardModel::AppUpdateCardModel(QObject* parent) : ScreenModel(parent) {}

AppUpdateCardModel::~AppUpdateCardModel() = default;

void AppUpdateCardModel::show() {
  showAsyncValue(version_, appVersion_.value(), [](const AppVersion& version) {
    return QStringLiteral("Quorvel ") + QString::fromStdString(version.label());
  });
}

}  // namespace quorvel
