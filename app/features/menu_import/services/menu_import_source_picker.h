#pragma once

// Gets an import's pages onto the till: the system's open-file dialog or the camera, the page
// and size limits of one pick, and every photo made a bounded JPEG on a worker. The dialog and
// the camera are platform services behind small interfaces (tests give fakes).

#include "core/errors/exceptions.h"
#include "features/menu_import/models/menu_import_source.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QQuickItem;

namespace quorvel {

inline constexpr int kMenuImportPhotoLimit = 8;
inline constexpr std::int64_t kMenuImportPickByteLimit = 52'428'800;

inline constexpr const char* kMenuPdfWithPhotosText = "Choose either one PDF or up to 8 photos, not both.";
inline constexpr const char* kMenuTooManyPhotosText = "Choose up to 8 photos at a time.";
inline constexpr const char* kMenuPickTooLargeText = "Selected files are too large. Use fewer pages or a smaller PDF.";
inline constexpr const char* kMenuPhotoUnreadableSuffix = " couldn't be read. Save it as a JPG or PNG and try again.";
inline constexpr const char* kMenuCameraUnavailableText = "Camera capture is not available on this device.";

// A selection the import can't take.
class MenuImportFileSelectionException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

// The camera can't be used: the plain text, or that text and the platform's reason.
class MenuImportCameraUnavailableException : public FriendlyMessageException {
 public:
  MenuImportCameraUnavailableException() : FriendlyMessageException(kMenuCameraUnavailableText) {}
  static MenuImportCameraUnavailableException because(const std::string& reason);

 private:
  explicit MenuImportCameraUnavailableException(const std::string& message) : FriendlyMessageException(message) {}
};

// One file the owner chose: its name, and its contents when they could be loaded.
struct MenuImportChosenFile {
  std::string name;
  std::optional<QByteArray> bytes;
};

// The system's open-file dialog, several files at once, filtered by extension.
class MenuImportFileChooser {
 public:
  virtual ~MenuImportFileChooser() = default;
  // The chosen files; empty when the owner chose nothing or cancelled.
  virtual QCoro::Task<std::vector<MenuImportChosenFile>> chooseFiles(QPointer<QQuickItem> context,
                                                                     std::vector<std::string> extensions) = 0;
};

// What the camera gave: the captured file's path, name and bytes (none: nothing to read).
struct MenuImportCapturedPhoto {
  std::string path;
  std::string name;
  std::optional<QByteArray> bytes;
};

// A capture that failed: the platform lacks a camera service, or refused with its reason.
class MenuImportCaptureError : public std::runtime_error {
 public:
  enum class Kind { notImplemented, notSupported, platform };
  MenuImportCaptureError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The platform's image capture: one photo from the camera, the rear one preferred.
class MenuImportImageCapture {
 public:
  virtual ~MenuImportImageCapture() = default;
  // None when the owner cancels. Throws MenuImportCaptureError.
  virtual QCoro::Task<std::optional<MenuImportCapturedPhoto>> capturePhoto(QPointer<QQuickItem> context) = 0;
};

// This till has no camera service: every capture is "not supported".
class NoMenuImportCamera final : public MenuImportImageCapture {
 public:
  QCoro::Task<std::optional<MenuImportCapturedPhoto>> capturePhoto(QPointer<QQuickItem> context) override;
};

class MenuImportSourcePicker {
 public:
  MenuImportSourcePicker(std::shared_ptr<MenuImportFileChooser> chooser, std::shared_ptr<MenuImportImageCapture> camera)
      : chooser_(std::move(chooser)), camera_(std::move(camera)) {}

  // One PDF as picked, or up to 8 prepared photos; none when nothing was picked. Throws
  // MenuImportFileSelectionException.
  QCoro::Task<std::optional<MenuImportPickedSource>> pickMenuFile(QPointer<QQuickItem> context) const;
  // One prepared photo; none when cancelled or empty. Throws MenuImportCameraUnavailableException
  // or MenuImportFileSelectionException; other failures pass through.
  QCoro::Task<std::optional<MenuImportPickedFile>> takePhoto(QPointer<QQuickItem> context) const;

  static const std::vector<std::string>& fileExtensions();
  // The refusal of a selection with a PDF among others or over 8 photos.
  static void checkSelectionCount(const std::vector<MenuImportChosenFile>& files);
  static bool isPdfName(const std::string& name);
  // "menu.page1.PNG" -> "menu.page1.jpg", "scan" -> "scan.jpg".
  static std::string preparedPhotoName(const std::string& name);
  // The refusal of one pick over 52,428,800 bytes.
  static void checkPickSize(const std::vector<MenuImportPickedFile>& files);
  // The photo made a bounded JPEG on a worker, or the "couldn't be read" refusal.
  static QCoro::Task<MenuImportPickedFile> preparePhoto(std::string name, QByteArray bytes);

 private:
  static QCoro::Task<std::optional<MenuImportPickedSource>> pick(std::shared_ptr<MenuImportFileChooser> chooser,
                                                                 QPointer<QQuickItem> context);
  static QCoro::Task<std::optional<MenuImportPickedFile>> capture(std::shared_ptr<MenuImportImageCapture> camera,
                                                                  QPointer<QQuickItem> context);

  std::shared_ptr<MenuImportFileChooser> chooser_;
  std::shared_ptr<MenuImportImageCapture> camera_;
};

}  // namespace quorvel
