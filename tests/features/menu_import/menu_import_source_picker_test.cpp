/*
 * Drives the real source picker with a chooser and a camera whose answers the test sets, and
 * checks whether a selection is refused, comes back empty or is prepared for import. A single PDF
 * passes through as it was, while photos are turned into JPEGs and renamed. The Picker struct
 * shares both fakes with the picker built on them, so a change made to a fake between calls shows
 * in the next call. Answers stay in place until replaced, and a camera failure takes precedence
 * over a photo.
 */
#include "features/menu_import/services/menu_import_source_picker.h"
#include "support/run_task.h"

#include "core/platform/clock.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::runTask;

// PNG input makes the conversion visible: a result that starts as a JPEG cannot be the original
// bytes.
QByteArray pngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class FakeChooser final : public MenuImportFileChooser {
 public:
  QCoro::Task<std::vector<MenuImportChosenFile>> chooseFiles(QPointer<QQuickItem>, std::vector<std::string> extensions) override {
    // Holds the list from the latest call, so it has to be read after a pick.
    askedExtensions = std::move(extensions);
    co_return files;
  }
  std::vector<MenuImportChosenFile> files;
  std::vector<std::string> askedExtensions;
};

class FakeCamera final : public MenuImportImageCapture {
 public:
  QCoro::Task<std::optional<MenuImportCapturedPhoto>> capturePhoto(QPointer<QQuickItem>) override {
    if (failure) std::rethrow_exception(failure);
    co_return photo;
  }
  std::optional<MenuImportCapturedPhoto> photo;
  std::exception_ptr failure;
};

struct Picker {
  std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
  std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
  // Must stay below the two fakes, as it is built from them in declaration order.
  MenuImportSourcePicker picker{chooser, camera};

  std::optional<MenuImportPickedSource> pick(std::vector<MenuImportChosenFile> files) {
    chooser->files = std::move(files);
    // The null parent item is harmless here because the fake chooser ignores it.
    return runTask(picker.pickMenuFile(nullptr));
  }
  // The refusal's text, or "" when the pick went through.
  std::string refusalOf(std::vector<MenuImportChosenFile> files) {
    try {
      // A pick that gives nothing also ends as "", since the result is dropped. An exception of
      // another type is not caught and fails the test.
      pick(std::move(files));
      return "";
    } catch (const MenuImportFileSelectionException& error) {
      return error.what();
    }
  }
};

// Leaving out the bytes stands for a chosen file whose contents could not be read.
MenuImportChosenFile chosen(std::string name, std::optional<QByteArray> bytes) { return {std::move(name), std::move(bytes)}; }

std::vector<MenuImportChosenFile> photos(int count) {
  std::vector<MenuImportChosenFile> files;
  for (int at = 0; at < count; ++at) files.push_back(chosen("p" + std::to_string(at) + ".png", pngOf(40, 30)));
  return files;
}

TEST(MenuImportSourcePicker, RefusesSelectionsTheImportCannotTake) {
  Picker picker;
  const QByteArray pdf("%PDF-1.4 menu");
  // Both limits are inclusive: eight photos and a PDF of exactly kMenuImportPickByteLimit bytes
  // pass, while a ninth photo or one more byte is refused. "b.PDF" counts as a PDF despite its
  // capitals, and the bytes made of 'x' pass as one, so the file name decides the type here. An
  // unreadable photo is refused with its name in quotes.
  const struct {
    const char* name;
    std::vector<MenuImportChosenFile> files;
    std::string refusal;
  } cases[] = {
      {"a pdf and a photo", {chosen("menu.pdf", pdf), chosen("a.png", pngOf(4, 4))}, kMenuPdfWithPhotosText},
      {"two pdfs", {chosen("a.pdf", pdf), chosen("b.PDF", pdf)}, kMenuPdfWithPhotosText},
      {"nine photos", photos(9), kMenuTooManyPhotosText},
      {"eight photos", photos(8), ""},
      {"a pdf over the size limit", {chosen("big.pdf", QByteArray(kMenuImportPickByteLimit + 1, 'x'))}, kMenuPickTooLargeText},
      {"a pdf at the size limit", {chosen("big.pdf", QByteArray(kMenuImportPickByteLimit, 'x'))}, ""},
      {"a heic the codec can't read", {chosen("menu.heic", QByteArray("ftypheic not really"))},
       std::string("\"menu.heic\"") + kMenuPhotoUnreadableSuffix},
  };
  for (const auto& c : cases) EXPECT_EQ(picker.refusalOf(c.files), c.refusal) << c.name;
  EXPECT_EQ(picker.chooser->askedExtensions,
            (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "heic", "heif", "pdf"}));
}

TEST(MenuImportSourcePicker, GivesOnePdfAsPickedOrPreparedPhotosInOrder) {
  Picker picker;
  const QByteArray pdf("%PDF-1.4 menu");
  const auto pdfSource = picker.pick({chosen("Menu.PDF", pdf)});
  ASSERT_TRUE(pdfSource);
  EXPECT_EQ(pdfSource->sourceType, MenuImportSourceType::pdf);
  EXPECT_EQ(pdfSource->files, (std::vector<MenuImportPickedFile>{{"Menu.PDF", pdf, "application/pdf", false}}));

  // The last extension alone is replaced, so menu.page1.PNG becomes menu.page1.jpg, and "scan"
  // with none gains .jpg. The unreadable file in the middle must not disturb the order of the
  // other two.
  const auto photoSource = picker.pick({chosen("menu.page1.PNG", pngOf(60, 40)), chosen("lost.png", std::nullopt),
                                        chosen("scan", pngOf(30, 50))});
  ASSERT_TRUE(photoSource);
  EXPECT_EQ(photoSource->sourceType, MenuImportSourceType::photo);
  ASSERT_EQ(photoSource->files.size(), 2u);  // a file without contents is skipped
  EXPECT_EQ(photoSource->files[0].name, "menu.page1.jpg");
  EXPECT_EQ(photoSource->files[1].name, "scan.jpg");
  for (const auto& file : photoSource->files) {
    EXPECT_EQ(file.mimeType, "image/jpeg");
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_TRUE(file.bytes.startsWith("\xFF\xD8"));
  }
  // The second result has the size of the third input, so a small photo keeps its dimensions and
  // the skipped file did not shift the contents.
  EXPECT_EQ(QImage::fromData(photoSource->files[1].bytes).size(), QSize(30, 50));

  // Having nothing to import is an empty result and not a refusal, whether no file was chosen or
  // none could be read.
  EXPECT_FALSE(picker.pick({}));
  EXPECT_FALSE(picker.pick({chosen("menu.pdf", std::nullopt)}));
  EXPECT_FALSE(picker.pick({chosen("a.png", std::nullopt), chosen("b.png", std::nullopt)}));
}

TEST(MenuImportSourcePicker, APhotoIsOptimizedOnlyWhenItShrinks) {
  // A grainy picture shrinks as a JPEG; a tiny PNG grows, and the JPEG is still used.
  QImage grain(800, 600, QImage::Format_RGB32);
  // A fixed seed and wrapping unsigned arithmetic give the same noise on each run. Noise packs
  // badly as a PNG, which leaves the JPEG room to be smaller; the shift drops the low bits, the
  // least random ones of such a generator.
  std::uint32_t seed = 7;
  for (int y = 0; y < grain.height(); ++y)
    for (int x = 0; x < grain.width(); ++x) grain.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
  QByteArray grainPng;
  QBuffer buffer(&grainPng);
  buffer.open(QIODevice::WriteOnly);
  grain.save(&buffer, "PNG");

  const auto big = runTask(MenuImportSourcePicker::preparePhoto("grain.png", grainPng));
  const auto tiny = runTask(MenuImportSourcePicker::preparePhoto("tiny.png", pngOf(2, 2)));
  EXPECT_TRUE(big.optimized);
  EXPECT_FALSE(tiny.optimized);
  // A JPEG's headers alone outweigh a 2 by 2 PNG. The flag therefore tells whether the photo
  // shrank, not whether it was converted.
  EXPECT_GT(tiny.bytes.size(), pngOf(2, 2).size());
  EXPECT_TRUE(tiny.bytes.startsWith("\xFF\xD8"));
}

TEST(MenuImportSourcePicker, TakesAPhotoOrSaysWhyTheCameraCannot) {
  // A photo without a name is named after the current time, so the clock is held still for the
  // test to work out the same name afterwards.
  ScopedVirtualClock clock;
  Picker picker;
  const auto take = [&] { return runTask(picker.picker.takePhoto(nullptr)); };

  picker.camera->photo = std::nullopt;  // cancelled
  EXPECT_FALSE(take());
  picker.camera->photo = MenuImportCapturedPhoto{"C:\\photos\\IMG_1.png", "IMG_1.png", std::nullopt};
  EXPECT_FALSE(take());  // nothing to read

  picker.camera->photo = MenuImportCapturedPhoto{"C:\\photos\\IMG_1.png", "IMG_1.png", pngOf(40, 30)};
  auto taken = take();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "IMG_1.jpg");
  EXPECT_EQ(taken->mimeType, "image/jpeg");
  // The name is empty and the path ends in a separator, so neither gives a file name and the
  // time-based one is used.
  picker.camera->photo = MenuImportCapturedPhoto{"C:\\photos\\", "", pngOf(40, 30)};
  taken = take();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "camera_" + std::to_string(clock->now().millisSinceEpoch()) + ".jpg");

  using Kind = MenuImportCaptureError::Kind;
  const std::string plain = kMenuCameraUnavailableText;
  // A reason from the platform is trimmed and put after the plain text with one space, so "
  // Access denied. " adds " Access denied."; a blank reason adds nothing. The "x" of the first two
  // kinds is not shown.
  const struct {
    const char* name;
    std::exception_ptr failure;
    std::string message;
  } refusals[] = {
      {"not implemented", std::make_exception_ptr(MenuImportCaptureError(Kind::notImplemented, "x")), plain},
      {"not supported", std::make_exception_ptr(MenuImportCaptureError(Kind::notSupported, "x")), plain},
      {"platform reason", std::make_exception_ptr(MenuImportCaptureError(Kind::platform, "  Access denied. ")),
       plain + " Access denied."},
      {"platform without a reason", std::make_exception_ptr(MenuImportCaptureError(Kind::platform, " ")), plain},
  };
  for (const auto& c : refusals) {
    picker.camera->failure = c.failure;
    try {
      take();
      // Reached when take() returns without throwing, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c.name;
    } catch (const MenuImportCameraUnavailableException& error) {
      EXPECT_EQ(error.what(), c.message) << c.name;
    }
  }
  // A failure that is not a capture error passes through the picker unchanged and is not reported
  // as a missing camera.
  picker.camera->failure = std::make_exception_ptr(std::runtime_error("disk full"));
  EXPECT_THROW(take(), std::runtime_error);

  // This till's own camera refuses plainly.
  MenuImportSourcePicker till(picker.chooser, std::make_shared<NoMenuImportCamera>());
  try {
    runTask(till.takePhoto(nullptr));
    ADD_FAILURE() << "took a photo";
  } catch (const MenuImportCameraUnavailableException& error) {
    EXPECT_EQ(error.what(), plain);
  }
}

}  // namespace
}  // namespace quorvel
