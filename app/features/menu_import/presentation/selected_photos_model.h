#pragma once

// The decisions behind SelectedPhotosScreen.qml: the photos of one import in page order, moved,
// removed, added from files or the camera (up to 8), and the start of the import.
//
// Entry for the import flow: `showSelectedPhotos(context, files)` opens the screen over the
// window of `context` and gives the final list of photos, or none when cancelled.

#include "features/menu_import/models/menu_import_source.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

using MenuImportPhotos = std::vector<MenuImportPickedFile>;

// "512 B", "1.5 KB", "2.4 MB": steps of 1024.
QString menuImportSizeText(std::int64_t bytes);

inline constexpr const char* kMenuPhotosLimitToast = "Use up to 8 photos per import.";
inline constexpr const char* kMenuPdfNotAddedToast = "PDF files can't be added to selected photos.";
inline constexpr const char* kMenuTakePhotoFailedText = "Couldn't take a photo. Try again.";
inline constexpr const char* kMenuAddPhotosFailedText = "Couldn't add those photos. Try again.";

// One photo's row. `key` stays with the photo while it moves, so its row (and the thumbnail
// decoded for it) moves along rather than being made again.
struct SelectedPhotoRow {
  std::uint64_t key = 0;
  QString title;  // "2. menu.jpg": the page number goes with the place
  QString sizeText;
  QByteArray bytes;
  bool mayMoveUp = false;
  bool mayMoveDown = false;
  bool mayRemove = false;
};

class SelectedPhotosModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  // Set once, when the screen opens: a MenuImportPhotos.
  Q_PROPERTY(QVariant photos READ photosValue WRITE setPhotos NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY changed)
  Q_PROPERTY(QString summaryNote READ summaryNote CONSTANT)
  Q_PROPERTY(QString totalSizeText READ totalSizeText NOTIFY changed)
  Q_PROPERTY(bool mayAdd READ mayAdd NOTIFY changed)
  Q_PROPERTY(bool mayImport READ mayImport NOTIFY changed)
  Q_PROPERTY(bool starting READ starting NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString startingTitle READ startingTitle CONSTANT)
  Q_PROPERTY(QString startingText READ startingText CONSTANT)

 public:
  explicit SelectedPhotosModel(QObject* parent = nullptr);

  const MenuImportPhotos& photos() const { return photos_; }
  QVariant photosValue() const;
  // Keeps the first 8 of the photos given, in order.
  void setPhotos(const QVariant& photos);
  void setPhotoList(MenuImportPhotos photos);

  // One row per photo, in page order. Roles: title, sizeText, bytes, mayMoveUp, mayMoveDown,
  // mayRemove.
  RowList<SelectedPhotoRow>* rows() const { return rows_.get(); }
  QString summaryTitle() const;
  static QString summaryNote() { return QStringLiteral("Ordered top to bottom. Up to 8 photos per import."); }
  QString totalSizeText() const;
  bool mayAdd() const { return !starting_ && !busy_ && photos_.size() < std::size_t(kMaxPhotos); }
  bool mayImport() const { return !starting_ && !photos_.empty(); }
  bool starting() const { return starting_; }
  bool busy() const { return busy_; }
  static QString title() { return QStringLiteral("Selected Photos"); }
  static QString startingTitle() { return QStringLiteral("Starting AI import"); }
  static QString startingText() { return QStringLiteral("Preparing your photos..."); }

  Q_INVOKABLE void moveUp(int index);
  Q_INVOKABLE void moveDown(int index);
  Q_INVOKABLE void remove(int index);
  Q_INVOKABLE void takePhoto();
  Q_INVOKABLE void addPhotos();
  // Marks the screen as starting and gives the list the screen closes with.
  Q_INVOKABLE QVariant startImport();

  // Tests: where toasts go and the runs still going.
  void useNotifier(AppNotifier notifier) { notifier_ = std::move(notifier); }
  QCoro::Task<void> takePhotoNow();
  QCoro::Task<void> addPhotosNow();

  static constexpr int kMaxPhotos = 8;

 Q_SIGNALS:
  void changed();

 private:
  AppNotifier notifier() const;
  // The rows made again from the photos (only what differs is told), then changed().
  void update();
  void append(MenuImportPickedFile photo);
  static QCoro::Task<void> runTakePhoto(QPointer<SelectedPhotosModel> self);
  static QCoro::Task<void> runAddPhotos(QPointer<SelectedPhotosModel> self);

  MenuImportPhotos photos_;
  std::vector<std::uint64_t> keys_;  // each photo's row key, beside it
  std::uint64_t nextKey_ = 0;
  std::unique_ptr<RowList<SelectedPhotoRow>> rows_;
  bool starting_ = false;
  bool busy_ = false;
  std::optional<AppNotifier> notifier_;
  std::vector<QCoro::Task<void>> running_;
};

std::optional<MenuImportPhotos> menuImportPhotosOf(const std::optional<QVariant>& answer);

QCoro::Task<std::optional<MenuImportPhotos>> showSelectedPhotos(QPointer<QQuickItem> context, MenuImportPhotos files);

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::MenuImportPhotos)
