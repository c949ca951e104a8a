/*
 * Runs one pick or one capture from the platform service to prepared bytes. The chooser's files
 * pass the count check first, then a single PDF is taken as it is, while photos are converted one
 * after another, and the byte limit is applied to the result. The camera path turns capture errors
 * into messages for the owner and sends its photo through the same conversion. Cancelled and empty
 * results come back as none, while refusals are thrown and reach the caller when it awaits the
 * task.
 */
#include "features/menu_import/services/menu_import_source_picker.h"

#include "core/platform/clock.h"
#include "features/menu_import/services/menu_import_image.h"

#include <algorithm>

namespace quorvel {

namespace {

std::string lowerText(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes of
  // non-ASCII names would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

MenuImportCameraUnavailableException MenuImportCameraUnavailableException::because(const std::string& reason) {
  const std::string trimmed = trimmedText(reason);
  // A blank reason falls back to the plain text, so the message doesn't end in a stray space.
  if (trimmed.empty()) return MenuImportCameraUnavailableException();
  return MenuImportCameraUnavailableException(std::string(kMenuCameraUnavailableText) + " " + trimmed);
}

QCoro::Task<std::optional<MenuImportCapturedPhoto>> NoMenuImportCamera::capturePhoto(QPointer<QQuickItem>) {
  // The co_return below is never reached, but it makes this function a coroutine, so the error is
  // stored in the task and thrown at the await.
  throw MenuImportCaptureError(MenuImportCaptureError::Kind::notSupported, "not supported");
  co_return std::nullopt;
}

const std::vector<std::string>& MenuImportSourcePicker::fileExtensions() {
  static const std::vector<std::string> extensions{"jpg", "jpeg", "png", "webp", "heic", "heif", "pdf"};
  return extensions;
}

// Goes by the name alone, in any letter case; the contents aren't looked at.
bool MenuImportSourcePicker::isPdfName(const std::string& name) {
  const std::string lower = lowerText(name);
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".pdf") == 0;
}

void MenuImportSourcePicker::checkSelectionCount(const std::vector<MenuImportChosenFile>& files) {
  // An empty selection passes both checks, and pick() then returns none for it.
  const bool anyPdf = std::any_of(files.begin(), files.end(), [](const auto& file) { return isPdfName(file.name); });
  if (anyPdf && files.size() > 1) throw MenuImportFileSelectionException(kMenuPdfWithPhotosText);
  if (!anyPdf && files.size() > std::size_t(kMenuImportPhotoLimit))
    throw MenuImportFileSelectionException(kMenuTooManyPhotosText);
}

std::string MenuImportSourcePicker::preparedPhotoName(const std::string& name) {
  const auto dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".jpg";
}

void MenuImportSourcePicker::checkPickSize(const std::vector<MenuImportPickedFile>& files) {
  std::int64_t total = 0;
  for (const auto& file : files) total += file.bytes.size();
  // A total of exactly the limit is still accepted.
  if (total > kMenuImportPickByteLimit) throw MenuImportFileSelectionException(kMenuPickTooLargeText);
}

QCoro::Task<MenuImportPickedFile> MenuImportSourcePicker::preparePhoto(std::string name, QByteArray bytes) {
  // Read before the bytes are moved away, as it is needed for the comparison at the end.
  const auto pickedSize = bytes.size();
  auto preparing = prepareMenuImportImage(std::move(bytes));
  const std::optional<QByteArray> prepared = co_await std::move(preparing);
  if (!prepared) throw MenuImportFileSelectionException("\"" + name + "\"" + kMenuPhotoUnreadableSuffix);
  // The JPEG is used even if it came out larger than the picked file; "optimized" is then false.
  co_return MenuImportPickedFile{.name = preparedPhotoName(name),
                                 .bytes = *prepared,
                                 .mimeType = "image/jpeg",
                                 .optimized = prepared->size() < pickedSize};
}

QCoro::Task<std::optional<MenuImportPickedSource>> MenuImportSourcePicker::pickMenuFile(QPointer<QQuickItem> context) const {
  // Passes the shared pointer by value to a static coroutine, whose frame then keeps the chooser
  // alive while the dialog is open, even if this picker is destroyed meanwhile.
  return pick(chooser_, std::move(context));
}

QCoro::Task<std::optional<MenuImportPickedFile>> MenuImportSourcePicker::takePhoto(QPointer<QQuickItem> context) const {
  return capture(camera_, std::move(context));
}

QCoro::Task<std::optional<MenuImportPickedSource>> MenuImportSourcePicker::pick(
    std::shared_ptr<MenuImportFileChooser> chooser, QPointer<QQuickItem> context) {
  auto choosing = chooser->chooseFiles(context, fileExtensions());
  const std::vector<MenuImportChosenFile> files = co_await std::move(choosing);
  // Checked before any photo is decoded, so a refused selection costs no conversion work.
  checkSelectionCount(files);
  if (files.empty()) co_return std::nullopt;

  if (files.size() == 1 && isPdfName(files[0].name)) {
    if (!files[0].bytes) co_return std::nullopt;
    MenuImportPickedSource source{.sourceType = MenuImportSourceType::pdf,
                                  .files = {{.name = files[0].name, .bytes = *files[0].bytes,
                                             .mimeType = "application/pdf", .optimized = false}}};
    checkPickSize(source.files);
    co_return source;
  }
  MenuImportPickedSource source{.sourceType = MenuImportSourceType::photo, .files = {}};
  for (const auto& file : files) {
    // A photo that couldn't be loaded is left out silently, whereas one that loads but can't be
    // decoded throws and ends the whole pick.
    if (!file.bytes) continue;
    auto preparing = preparePhoto(file.name, *file.bytes);
    // Awaiting inside the loop keeps the pages in the chosen order and has one photo converted at
    // a time.
    source.files.push_back(co_await std::move(preparing));
  }
  if (source.files.empty()) co_return std::nullopt;
  // Counts the prepared JPEGs, so large originals may pass once they have shrunk.
  checkPickSize(source.files);
  co_return source;
}

QCoro::Task<std::optional<MenuImportPickedFile>> MenuImportSourcePicker::capture(
    std::shared_ptr<MenuImportImageCapture> camera, QPointer<QQuickItem> context) {
  std::optional<MenuImportCapturedPhoto> photo;
  try {
    auto capturing = camera->capturePhoto(context);
    // The await must stay inside the try, because an error from the capture coroutine surfaces
    // here and not at the call above.
    photo = co_await std::move(capturing);
  } catch (const MenuImportCaptureError& error) {
    // Only a platform refusal carries its reason to the owner; the other kinds give the plain
    // text.
    if (error.kind() == MenuImportCaptureError::Kind::platform)
      throw MenuImportCameraUnavailableException::because(error.what());
    throw MenuImportCameraUnavailableException();
  }
  if (!photo || !photo->bytes) co_return std::nullopt;
  const auto slash = photo->path.rfind('\\');
  const std::string lastPart = slash == std::string::npos ? photo->path : photo->path.substr(slash + 1);
  const std::string name = !lastPart.empty() ? photo->name
                                             : "camera_" + std::to_string(Clock::current().now().millisSinceEpoch()) + ".jpg";
  // Outside the try, so a refusal of an unreadable photo reaches the caller unchanged.
  auto preparing = preparePhoto(name, *photo->bytes);
  co_return co_await std::move(preparing);
}

}  // namespace quorvel
