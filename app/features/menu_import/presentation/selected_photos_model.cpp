/*
 * Keeps the ordered photos of one import and turns them into display rows. Photos and their row
 * keys sit in two parallel vectors, so each edit changes both the same way and then calls
 * update(), which rebuilds the rows and emits changed(). Picking runs as a coroutine: busy_ blocks
 * a second pick while the first waits, and the result is appended only if the model still exists.
 * startImport() sets starting_, which refuses moves, removals and new picks from then on, and
 * hands back the list the dialog answers with.
 */
#include "features/menu_import/presentation/selected_photos_model.h"

#include "core/providers/provider_container.h"
#include "features/menu_import/presentation/menu_import_sources.h"
#include "shared/widgets/app_dialog.h"

namespace quorvel {

// Each limit belongs to the larger unit: 1023 gives "1023 B", 1024 gives "1.0 KB" and 1048576
// gives "1.0 MB".
QString menuImportSizeText(std::int64_t bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
  return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// The role names are plain strings that QML delegates look up, so a renamed role isn't caught by
// the compiler. The last function gives each row its identity from the key, which is not itself a
// role.
SelectedPhotosModel::SelectedPhotosModel(QObject* parent)
    : ScreenModel(parent),
      rows_(std::make_unique<RowList<SelectedPhotoRow>>(
          std::vector<RowRole<SelectedPhotoRow>>{
              {"title", [](const SelectedPhotoRow& row) { return QVariant(row.title); }},
              {"sizeText", [](const SelectedPhotoRow& row) { return QVariant(row.sizeText); }},
              {"bytes", [](const SelectedPhotoRow& row) { return QVariant(row.bytes); }},
              {"mayMoveUp", [](const SelectedPhotoRow& row) { return QVariant(row.mayMoveUp); }},
              {"mayMoveDown", [](const SelectedPhotoRow& row) { return QVariant(row.mayMoveDown); }},
              {"mayRemove", [](const SelectedPhotoRow& row) { return QVariant(row.mayRemove); }}},
          [](const SelectedPhotoRow& row) { return QString::number(row.key); })) {}

QVariant SelectedPhotosModel::photosValue() const { return QVariant::fromValue(photos_); }

// A QVariant that holds some other type converts to an empty list, which clears the photos.
void SelectedPhotosModel::setPhotos(const QVariant& photos) { setPhotoList(photos.value<MenuImportPhotos>()); }

void SelectedPhotosModel::setPhotoList(MenuImportPhotos photos) {
  if (photos.size() > std::size_t(kMaxPhotos)) photos.resize(kMaxPhotos);
  // Photos set again get new keys, even if they are the same pictures, because nextKey_ keeps
  // counting and no key is used twice.
  photos_.clear();
  keys_.clear();
  for (auto& photo : photos) append(std::move(photo));
  update();
}

// Neither checks the limit nor refreshes the rows: callers make sure there is room and call
// update() once after their last append.
void SelectedPhotosModel::append(MenuImportPickedFile photo) {
  photos_.push_back(std::move(photo));
  keys_.push_back(nextKey_++);
}

void SelectedPhotosModel::update() {
  std::vector<SelectedPhotoRow> rows;
  rows.reserve(photos_.size());
  // With three photos, the first can't move up, the last can't move down and the middle one can do
  // both; a single photo can do neither.
  for (std::size_t at = 0; at < photos_.size(); ++at) {
    const auto& photo = photos_[at];
    QString size = menuImportSizeText(photo.bytes.size());
    if (photo.optimized) size += QStringLiteral(" - optimized");
    // The name is filled in last, so a file name that contains "%1" is shown as it is.
    rows.push_back({.key = keys_[at],
                    .title = QStringLiteral("%1. %2").arg(at + 1).arg(QString::fromStdString(photo.name)),
                    .sizeText = size,
                    .bytes = photo.bytes,
                    .mayMoveUp = !starting_ && at > 0,
                    .mayMoveDown = !starting_ && at + 1 < photos_.size(),
                    .mayRemove = !starting_});
  }
  rows_->replace(std::move(rows));
  Q_EMIT changed();
}

// Only a count of exactly one drops the "s": "0 photos selected", "1 photo selected".
QString SelectedPhotosModel::summaryTitle() const {
  const auto count = photos_.size();
  return QStringLiteral("%1 photo%2 selected").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString SelectedPhotosModel::totalSizeText() const {
  std::int64_t total = 0;
  for (const auto& photo : photos_) total += photo.bytes.size();
  return menuImportSizeText(total);
}

// The first photo and indexes outside the list are ignored. The key is swapped along with the
// photo; otherwise the row would keep its identity while its picture changed.
void SelectedPhotosModel::moveUp(int index) {
  if (starting_ || index <= 0 || index >= int(photos_.size())) return;
  std::swap(photos_[std::size_t(index)], photos_[std::size_t(index - 1)]);
  std::swap(keys_[std::size_t(index)], keys_[std::size_t(index - 1)]);
  update();
}

void SelectedPhotosModel::moveDown(int index) {
  if (starting_ || index < 0 || index + 1 >= int(photos_.size())) return;
  std::swap(photos_[std::size_t(index)], photos_[std::size_t(index + 1)]);
  std::swap(keys_[std::size_t(index)], keys_[std::size_t(index + 1)]);
  update();
}

void SelectedPhotosModel::remove(int index) {
  if (starting_ || index < 0 || index >= int(photos_.size())) return;
  photos_.erase(photos_.begin() + index);
  keys_.erase(keys_.begin() + index);
  update();
}

// A notifier set through useNotifier wins; otherwise one is made for the model's current view on
// each call.
AppNotifier SelectedPhotosModel::notifier() const { return notifier_ ? *notifier_ : AppNotifier::forItem(view()); }

void SelectedPhotosModel::takePhoto() {
  // Finished runs are dropped at the next press, which keeps the list from growing.
  std::erase_if(running_, [](const QCoro::Task<void>& task) { return task.isReady(); });
  running_.push_back(takePhotoNow());
}

void SelectedPhotosModel::addPhotos() {
  std::erase_if(running_, [](const QCoro::Task<void>& task) { return task.isReady(); });
  running_.push_back(addPhotosNow());
}

// The coroutine is static and gets a QPointer, so after a wait it can tell whether the model is
// gone instead of using a dangling this.
QCoro::Task<void> SelectedPhotosModel::takePhotoNow() { return runTakePhoto(QPointer<SelectedPhotosModel>(this)); }
QCoro::Task<void> SelectedPhotosModel::addPhotosNow() { return runAddPhotos(QPointer<SelectedPhotosModel>(this)); }

QCoro::Task<void> SelectedPhotosModel::runTakePhoto(QPointer<SelectedPhotosModel> self) {
  if (!self || self->starting_ || self->busy_) co_return;
  const AppNotifier notifier = self->notifier();
  // A full list is turned away before the camera is asked, so no photo is taken in vain.
  if (self->photos_.size() >= std::size_t(kMaxPhotos)) {
    notifier.info(QString::fromLatin1(kMenuPhotosLimitToast));
    co_return;
  }
  ProviderContainer* container = self->container();
  if (!container) co_return;
  const auto picker = container->read(menuImportSourcePickerProvider);
  // The work returns nothing, so it leaves its photo in this shared slot. A slot still empty
  // afterwards means there is nothing to add.
  auto taken = std::make_shared<std::optional<MenuImportPickedFile>>();
  const QPointer<QQuickItem> context(self->view());
  AppNotifier::Work work = [picker, context, taken]() -> QCoro::Task<void> {
    auto taking = picker->takePhoto(context);
    *taken = co_await std::move(taking);
  };
  // Nothing suspends between the busy_ check above and this line, so two quick presses can't both
  // get through.
  self->busy_ = true;
  self->update();
  auto running = notifier.run(std::move(work), QString::fromLatin1(kMenuTakePhotoFailedText));
  co_await std::move(running);
  if (!self) co_return;  // the screen closed meanwhile
  self->busy_ = false;
  // The list can change during the wait, so the limit is checked again before appending.
  if (*taken && self->photos_.size() < std::size_t(kMaxPhotos)) self->append(std::move(**taken));
  self->update();
}

// Works like runTakePhoto but opens the picker even when the list is full, since the limit is
// applied to the files that come back.
QCoro::Task<void> SelectedPhotosModel::runAddPhotos(QPointer<SelectedPhotosModel> self) {
  if (!self || self->starting_ || self->busy_) co_return;
  const AppNotifier notifier = self->notifier();
  ProviderContainer* container = self->container();
  if (!container) co_return;
  const auto picker = container->read(menuImportSourcePickerProvider);
  auto picked = std::make_shared<std::optional<MenuImportPickedSource>>();
  const QPointer<QQuickItem> context(self->view());
  AppNotifier::Work work = [picker, context, picked]() -> QCoro::Task<void> {
    auto picking = picker->pickMenuFile(context);
    *picked = co_await std::move(picking);
  };
  self->busy_ = true;
  self->update();
  auto running = notifier.run(std::move(work), QString::fromLatin1(kMenuAddPhotosFailedText));
  co_await std::move(running);
  if (!self) co_return;
  self->busy_ = false;
  // A PDF leaves the photos as they were and only shows a message.
  if (*picked && (*picked)->sourceType == MenuImportSourceType::pdf) {
    notifier.info(QString::fromLatin1(kMenuPdfNotAddedToast));
  } else if (*picked) {
    // With six photos and four picked files the room is two: the first two are appended in order,
    // the rest are left out and the limit message appears. The inner min keeps the unsigned
    // subtraction from wrapping.
    const std::size_t room = std::size_t(kMaxPhotos) - std::min(self->photos_.size(), std::size_t(kMaxPhotos));
    auto& files = (*picked)->files;
    const bool leftBehind = files.size() > room;
    for (std::size_t at = 0; at < std::min(room, files.size()); ++at) self->append(std::move(files[at]));
    if (leftBehind) notifier.info(QString::fromLatin1(kMenuPhotosLimitToast));
  }
  self->update();
}

// Gives an invalid QVariant when the list is empty, a pick is running or the import has already
// started. Nothing in this class resets starting_, so a second call can't answer again.
QVariant SelectedPhotosModel::startImport() {
  if (!mayImport() || busy_) return {};
  starting_ = true;
  update();
  return QVariant::fromValue(photos_);
}

// No answer, or one of another type, means none; an answer that holds an empty list comes back as
// an empty list.
std::optional<MenuImportPhotos> menuImportPhotosOf(const std::optional<QVariant>& answer) {
  if (!answer || !answer->canConvert<MenuImportPhotos>()) return std::nullopt;
  return answer->value<MenuImportPhotos>();
}

QCoro::Task<std::optional<MenuImportPhotos>> showSelectedPhotos(QPointer<QQuickItem> context, MenuImportPhotos files) {
  // The module and screen are named by strings, so renaming the QML shows up only at run time.
  auto showing = showAppDialog(std::move(context), {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("SelectedPhotosScreen")},
                               QVariantMap{{"photos", QVariant::fromValue(std::move(files))}});
  co_return menuImportPhotosOf(co_await std::move(showing));
}

}  // namespace quorvel
