/*
 * Keeps the width, title, selection and list-or-detail state, and emits one shared signal when any
 * of them changes, which also refreshes the values derived from them.
 */
#include "features/menu/presentation/menu_master_detail.h"

namespace quorvel {

MenuListPlace menuListPlaceFor(double width) {
  // A width of 599.5 is still page and exactly 600 is above; the initial width 0 counts as page.
  if (width < 600) return MenuListPlace::page;
  if (width < 720) return MenuListPlace::above;
  return MenuListPlace::beside;
}

void MenuMasterDetailModel::setWidth(double width) {
  if (width == width_) return;
  width_ = width;
  Q_EMIT changed();
}

void MenuMasterDetailModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  Q_EMIT changed();
}

void MenuMasterDetailModel::setSelection(const QString& selection) {
  // Setting the same id again after back() does not reopen the detail; open() does that.
  if (selection == selection_) return;
  selection_ = selection;
  showingDetails_ = !selection_.isEmpty();
  Q_EMIT changed();
}

void MenuMasterDetailModel::open() {
  if (showingDetails_) return;
  showingDetails_ = true;
  Q_EMIT changed();
}

void MenuMasterDetailModel::back() {
  if (!showingDetails_) return;
  showingDetails_ = false;
  Q_EMIT changed();
}

}  // namespace quorvel
