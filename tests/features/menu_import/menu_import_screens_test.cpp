// The source dialog and the selected photos screen: their models driven with a fake picker, and
// both opened through their entries in a window offscreen at 1280 and 400 wide (any QML warning
// fails), pictures saved to the test output folder.

#include "features/menu_import/presentation/menu_import_source_dialog_model.h"
#include "features/menu_import/presentation/menu_import_sources.h"
#include "features/menu_import/presentation/selected_photos_model.h"

#include "core/providers/providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "support/run_task.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The same colour and size give the same bytes on each call, so a test can encode a picture again
// to work out the size it expects.
QByteArray jpegOf(QColor colour, int width = 120, int height = 90) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

// The name does not touch the contents: photo("IMG_2.png") still carries JPEG bytes, and two
// photos made here differ in name and optimized flag alone.
MenuImportPickedFile photo(std::string name, bool optimized = false) {
  return {std::move(name), jpegOf(Qt::darkCyan), "image/jpeg", optimized};
}

MenuImportPhotos photosNamed(std::initializer_list<const char*> names) {
  MenuImportPhotos photos;
  for (const char* name : names) photos.push_back(photo(name));
  return photos;
}

// The picker with its answers set by the test.
struct FakeSources {
  // ScriptedChooser passes on the name and bytes of these files. The source type, MIME type and
  // optimized flag set by a test stop here, so the picker has to work them out itself.
  std::optional<MenuImportPickedSource> picked;
  std::optional<MenuImportPickedFile> taken;
  // A failure set here wins over an answer set beside it and stays in force until the test clears
  // it.
  std::exception_ptr pickFailure;
  std::exception_ptr takeFailure;
};

// Stands in for the file dialog beneath the real MenuImportSourcePicker, so the picker's own
// checks and JPEG conversion still run in these tests. The answers are shared with the fixture and
// read at each call, which lets a test change them after the container is built.
class ScriptedChooser final : public MenuImportFileChooser {
 public:
  explicit ScriptedChooser(std::shared_ptr<FakeSources> sources) : sources_(std::move(sources)) {}
  QCoro::Task<std::vector<MenuImportChosenFile>> chooseFiles(QPointer<QQuickItem>, std::vector<std::string>) override {
    // Thrown from inside the coroutine, so the exception is kept in the task and comes out where
    // the task is awaited, not at the call to chooseFiles.
    if (sources_->pickFailure) std::rethrow_exception(sources_->pickFailure);
    std::vector<MenuImportChosenFile> files;
    // With nothing picked the list stays empty, which is how a cancelled dialog looks to the
    // picker.
    if (sources_->picked)
      for (const auto& file : sources_->picked->files) files.push_back({file.name, file.bytes});
    co_return files;
  }

 private:
  std::shared_ptr<FakeSources> sources_;
};

class ScriptedCamera final : public MenuImportImageCapture {
 public:
  explicit ScriptedCamera(std::shared_ptr<FakeSources> sources) : sources_(std::move(sources)) {}
  QCoro::Task<std::optional<MenuImportCapturedPhoto>> capturePhoto(QPointer<QQuickItem>) override {
    if (sources_->takeFailure) std::rethrow_exception(sources_->takeFailure);
    // No photo stands for a camera that was cancelled; it is an ordinary answer and not an error.
    if (!sources_->taken) co_return std::nullopt;
    co_return MenuImportCapturedPhoto{sources_->taken->name, sources_->taken->name, sources_->taken->bytes};
  }

 private:
  std::shared_ptr<FakeSources> sources_;
};

struct SelectedPhotos : ::testing::Test {
  // Declared before the container, whose initializer copies this pointer into both fakes. Members
  // are built in declaration order, so moving it below would hand them an unbuilt pointer.
  std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
  ProviderContainer container{{menuImportSourcePickerProvider.overrideWithValue(std::make_shared<const MenuImportSourcePicker>(
      std::make_shared<ScriptedChooser>(sources), std::make_shared<ScriptedCamera>(sources)))}};
  ToastOverlay toasts;
  // Declared after the container and the toasts it is given pointers to, so it is destroyed before
  // them.
  SelectedPhotosModel model;

  SelectedPhotos() {
    model.useContainer(&container);
    model.useNotifier(AppNotifier(&toasts));
  }
  // The destructor's body runs before the members are destroyed, so the container is disposed
  // while the model still exists.
  ~SelectedPhotos() override { container.dispose(); }

  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& photo : model.photos()) names.push_back(photo.name);
    return names;
  }
  // Read from the row model, while names() reads the photo list. Checking both shows that the rows
  // follow the list and are renumbered with it.
  std::vector<QString> titles() const {
    std::vector<QString> titles;
    for (const auto& row : model.rows()->rows()) titles.push_back(row.title);
    return titles;
  }
  QString toast() const { return toasts.text(); }
};

TEST(MenuImportSizes, WrittenInStepsOf1024) {
  // The unit is chosen from the byte count before rounding, so one byte short of a megabyte is
  // 1023.999 KB and prints as "1024.0 KB", not "1.0 MB". Whole bytes carry no decimal; 2516582 /
  // 1048576 is just under 2.4 and rounds to it.
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 B"},          {1023, "1023 B"},           {1024, "1.0 KB"},
               {1536, "1.5 KB"},    {1024 * 1024 - 1, "1024.0 KB"}, {1024 * 1024, "1.0 MB"},
               {2'516'582, "2.4 MB"}};
  for (const auto& c : cases) EXPECT_EQ(menuImportSizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(SelectedPhotos, KeepsTheFirstEightAndSumsThemUp) {
  // Ten photos are cut to the first eight without an error, and the full list then closes
  // mayAdd().
  model.setPhotoList(photosNamed({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(model.summaryTitle(), "8 photos selected");
  EXPECT_FALSE(model.mayAdd());
  model.setPhotoList({photo("menu.jpg", true)});
  EXPECT_EQ(model.summaryTitle(), "1 photo selected");
  const SelectedPhotoRow& row = model.rows()->rows().at(0);
  EXPECT_EQ(row.title, "1. menu.jpg");
  // photo("x") has the same bytes as menu.jpg, so its size serves as the expected one. The suffix
  // comes from the optimized flag and belongs to the row; the total below goes without it.
  EXPECT_EQ(row.sizeText, menuImportSizeText(photo("x").bytes.size()) + " - optimized");
  EXPECT_EQ(model.totalSizeText(), menuImportSizeText(photo("x").bytes.size()));
}

TEST_F(SelectedPhotos, MovesAndRemovesPhotos) {
  model.setPhotoList(photosNamed({"a", "b", "c"}));
  // A moved photo's row moves with it (its thumbnail is not decoded again); the others stay.
  QSignalSpy moved(model.rows(), &QAbstractItemModel::rowsMoved);
  QSignalSpy removed(model.rows(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(model.rows(), &QAbstractItemModel::modelReset);
  // Row 2 trades places with row 1, so a, b, c becomes a, c, b. That must arrive as a single row
  // move: a removal or a reset would make the view build its rows anew.
  model.moveUp(2);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(removed.count() + reset.count(), 0);
  model.moveDown(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "a", "b"}));
  model.moveUp(0);    // already first
  model.moveDown(2);  // already last
  // The out-of-range moves above left the order alone, and the numbers follow the position: c
  // started third and is now "1. c".
  EXPECT_EQ(titles(), (std::vector<QString>{"1. c", "2. a", "3. b"}));
  const auto& rows = model.rows()->rows();
  EXPECT_FALSE(rows.at(0).mayMoveUp);
  EXPECT_TRUE(rows.at(0).mayMoveDown);
  EXPECT_FALSE(rows.at(2).mayMoveDown);

  model.remove(1);
  model.remove(7);  // no such row
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "b"}));
  // The same index twice empties the list, because b slides into row 0 once c is gone.
  model.remove(0);
  model.remove(0);
  EXPECT_TRUE(model.photos().empty());
  EXPECT_FALSE(model.mayImport());
  EXPECT_TRUE(model.mayAdd());
  EXPECT_EQ(model.summaryTitle(), "0 photos selected");
}

TEST_F(SelectedPhotos, AddsPhotosUpToEightAndRefusesAPdf) {
  // Six photos leave room for two, so a.jpg and b.jpg go in and the other three are dropped with
  // the limit toast. Five files are within what the picker accepts in one pick, so it is the
  // model's limit that is tested.
  model.setPhotoList(photosNamed({"1", "2", "3", "4", "5", "6"}));
  sources->picked = MenuImportPickedSource{MenuImportSourceType::photo, photosNamed({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})};
  testing::runTask(model.addPhotosNow());
  EXPECT_EQ(names(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "a.jpg", "b.jpg"}));
  EXPECT_EQ(toast(), kMenuPhotosLimitToast);

  // Back to one photo, so that there is room and the PDF is turned away for being a PDF and not
  // because the list is full.
  model.setPhotoList(photosNamed({"1"}));
  // A single PDF is a valid pick for the source picker, so it reaches the model, and the refusal
  // has to come from there.
  sources->picked = MenuImportPickedSource{MenuImportSourceType::pdf, {{"menu.pdf", "%PDF-1.4", "application/pdf", false}}};
  testing::runTask(model.addPhotosNow());
  EXPECT_EQ(names(), std::vector<std::string>{"1"});
  EXPECT_EQ(toast(), kMenuPdfNotAddedToast);

  // A refused pick shows its own words; anything else the action's; the list stays as it was.
  sources->pickFailure = std::make_exception_ptr(MenuImportFileSelectionException(kMenuTooManyPhotosText));
  testing::runTask(model.addPhotosNow());
  EXPECT_EQ(toast(), kMenuTooManyPhotosText);
  // An exception of another type must not show its own text to the user; the general message for
  // adding photos takes its place.
  sources->pickFailure = std::make_exception_ptr(std::runtime_error("dialog crashed"));
  testing::runTask(model.addPhotosNow());
  EXPECT_EQ(toast(), kMenuAddPhotosFailedText);
  EXPECT_EQ(names(), std::vector<std::string>{"1"});
  // The busy flag has to drop after a failed pick as well as after a good one.
  EXPECT_FALSE(model.busy());
}

TEST_F(SelectedPhotos, TakesPhotosWhileThereIsRoom) {
  model.setPhotoList(photosNamed({"1"}));
  // The fake camera hands over a .png name and the real picker prepares the photo as a JPEG, so it
  // lands in the list as IMG_2.jpg.
  sources->taken = photo("IMG_2.png");
  testing::runTask(model.takePhotoNow());
  EXPECT_EQ(names(), (std::vector<std::string>{"1", "IMG_2.jpg"}));

  sources->taken.reset();  // cancelled
  testing::runTask(model.takePhotoNow());
  EXPECT_EQ(names().size(), 2u);

  sources->takeFailure = std::make_exception_ptr(MenuImportCameraUnavailableException());
  testing::runTask(model.takePhotoNow());
  EXPECT_EQ(toast(), kMenuCameraUnavailableText);
  sources->takeFailure = std::make_exception_ptr(std::runtime_error("camera crashed"));
  testing::runTask(model.takePhotoNow());
  EXPECT_EQ(toast(), kMenuTakePhotoFailedText);
  EXPECT_EQ(names().size(), 2u);

  model.setPhotoList(photosNamed({"1", "2", "3", "4", "5", "6", "7", "8"}));
  // The camera fake throws before it looks at the photo, so the failure left from the step above
  // must be cleared for the photo to get through.
  sources->takeFailure = nullptr;
  sources->taken = photo("IMG_9.png");
  testing::runTask(model.takePhotoNow());
  EXPECT_EQ(names().size(), 8u);
  EXPECT_EQ(toast(), kMenuPhotosLimitToast);
}

TEST_F(SelectedPhotos, StartingLocksTheScreenAndGivesTheList) {
  model.setPhotoList(photosNamed({"a", "b"}));
  // The answer is the value the dialog closes with; menuImportPhotosOf unpacks it into the photo
  // list again.
  const QVariant answer = model.startImport();
  EXPECT_TRUE(model.starting());
  EXPECT_FALSE(model.mayAdd());
  EXPECT_FALSE(model.mayImport());
  // Row 1 of two could normally move up, so false here comes from the lock and not from the row's
  // position.
  EXPECT_FALSE(model.rows()->rows().at(1).mayMoveUp);
  EXPECT_FALSE(model.rows()->rows().at(1).mayRemove);
  EXPECT_EQ(menuImportPhotosOf(answer), model.photos());
  // Removing is ignored once the import has started, so the list on screen cannot drift from the
  // one already handed out.
  model.remove(0);
  EXPECT_EQ(names().size(), 2u);
  // A dialog closed without an answer gives no list at all, which callers can tell apart from an
  // empty one.
  EXPECT_EQ(menuImportPhotosOf(std::nullopt), std::nullopt);
}

TEST(MenuImportSourceDialog, TilesTopToBottom) {
  MenuImportSourceDialogModel model;
  const auto titles = [&] {
    std::vector<QString> titles;
    for (const auto& tile : model.tiles()->rows()) titles.push_back(tile.title);
    return titles;
  };
  EXPECT_EQ(titles(), (std::vector<QString>{"Take Photo", "Choose File"}));
  // The extra tile goes in at the top and pushes the other two down.
  model.setHasPreviousImports(true);
  EXPECT_EQ(titles(), (std::vector<QString>{"Previous Imports", "Take Photo", "Choose File"}));
  EXPECT_EQ(model.tiles()->rows().at(0).subtitle, "Review a previous import.");
  // The numbers are those of the action and not the tile's position: "Previous Imports" is the top
  // tile, yet its action is 2. A number outside the range or a value of another type, such as the
  // text "file", reads as no choice.
  const struct {
    std::optional<QVariant> answer;
    std::optional<MenuImportStartAction> action;
  } answers[] = {{std::nullopt, std::nullopt},
                 {QVariant(0), MenuImportStartAction::camera},
                 {QVariant(1), MenuImportStartAction::file},
                 {QVariant(2), MenuImportStartAction::previous},
                 {QVariant(3), std::nullopt},
                 {QVariant(QStringLiteral("file")), std::nullopt}};
  for (const auto& a : answers) EXPECT_EQ(menuImportStartActionOf(a.answer), a.action);
}

// ---- Opened through their entries, rendered ----

struct MenuImportRenders : ::testing::TestWithParam<int> {
  // Declared before root so that it outlives the window created from it.
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  // Owned by the window, so it is valid from SetUp until TearDown resets root.
  QQuickItem* anchor = nullptr;
  std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
  ProviderContainer container{{menuImportSourcePickerProvider.overrideWithValue(std::make_shared<const MenuImportSourcePicker>(
      std::make_shared<ScriptedChooser>(sources), std::make_shared<ScriptedCamera>(sources)))}};

  void SetUp() override {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.MenuImport\n"
                                     "ApplicationWindow {\n width: %1; height: 720; visible: true\n"
                                     " color: AppTheme.pageBackground\n font: AppTheme.bodyFont\n"
                                     " Item { objectName: \"anchor\"; anchors.fill: parent }\n AppToastLayer {}\n}\n")
                          .arg(GetParam())
                          .toUtf8(),
                      QUrl(QStringLiteral("file:///menu_import/window.qml")));
    // Creation is split in two so that the provider scope is installed on the window before
    // completeCreate() finishes it. With a plain create() the window would be complete before it
    // had a container.
    root.reset(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    provider_scope::install(*window, [this] { return &container; });
    component.completeCreate();
    anchor = root->findChild<QQuickItem*>(QStringLiteral("anchor"));
    ASSERT_NE(anchor, nullptr);
  }
  void TearDown() override {
    // The window goes first, since its scope hands out a pointer to the container disposed on the
    // next line.
    root.reset();
    container.dispose();
  }

  // Six waits of 40 ms keep the event loop running, so the dialog can open and draw before the
  // picture is saved. It returns the dialog open over the anchor, which callers check for null
  // before using it.
  QObject* settleAndShoot(const QString& name) {
    for (int i = 0; i < 6; ++i) QTest::qWait(40);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    quorvel::testing::saveRenderShot(window, QStringLiteral("menu_import_%1_%2.png").arg(name).arg(GetParam()));
    return openDialogOf(anchor);
  }
};

TEST_P(MenuImportRenders, SourceDialogAnswersWithTheTappedTile) {
  for (const bool previous : {false, true}) {
    // The task is started but not awaited yet: the dialog opens while it is pending, and runTask
    // below collects the answer after finish has been called.
    auto asking = askMenuImportSource(anchor, previous);
    QObject* dialog = settleAndShoot(previous ? QStringLiteral("source_dialog_previous") : QStringLiteral("source_dialog"));
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant(int(MenuImportStartAction::file))));
    EXPECT_EQ(testing::runTask(std::move(asking)), MenuImportStartAction::file);
  }
  // Asking once more after two answered dialogs shows that a closed one does not block the next.
  // Finishing with an invalid QVariant counts as closing without a choice.
  auto asking = askMenuImportSource(anchor, false);
  QObject* dialog = settleAndShoot(QStringLiteral("source_dialog_again"));
  ASSERT_NE(dialog, nullptr);
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  EXPECT_EQ(testing::runTask(std::move(asking)), std::nullopt);
}

TEST_P(MenuImportRenders, SelectedPhotosCloseWithTheListOnImport) {
  // A tall picture, a wide one with a name too long for a narrow row, and bytes that do not
  // decode, so the layout is tried with each of them.
  MenuImportPhotos photos{{"menu_front.jpg", jpegOf(QColor("#d9c9a3"), 300, 400), "image/jpeg", true},
                          {"menu_back_with_a_rather_long_name_from_the_camera.jpg", jpegOf(QColor("#6b8f71"), 400, 300),
                           "image/jpeg", false},
                          {"unreadable.jpg", "not a picture", "image/jpeg", false}};
  auto showing = showSelectedPhotos(anchor, photos);
  QObject* dialog = settleAndShoot(QStringLiteral("selected_photos"));
  ASSERT_NE(dialog, nullptr);
  auto* model = dialog->findChild<SelectedPhotosModel*>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->photos(), photos);
  // Swapping the first two before the import shows that the answer comes from the model's current
  // order and not from the list passed in. The unreadable photo is still counted among the three.
  model->moveDown(0);
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, model->startImport()));
  const auto answer = testing::runTask(std::move(showing));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->at(0).name, photos[1].name);
  EXPECT_EQ(answer->size(), 3u);
}

// The till's own chooser: the system's file dialog opens over the window, and the file chosen
// in it comes back read.
TEST_P(MenuImportRenders, TheFileDialogHandsBackTheChosenFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("menu.pdf"));
  {
    // The inner block closes the file, so its contents are on disk before the chooser reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 a menu");
  }
  QmlMenuImportFileChooser chooser;
  auto choosing = chooser.chooseFiles(anchor, {"pdf", "jpg"});
  settleAndShoot(QStringLiteral("file_dialog"));
  QObject* dialog = nullptr;
  // Qt Quick's own file dialog is a private type, so it is looked up by class name among the
  // window's descendants.
  for (QObject* object : root->findChildren<QObject*>())
    if (object->inherits("QQuickFileDialogImpl")) dialog = object;
  ASSERT_NE(dialog, nullptr) << "no file dialog over the window";
  EXPECT_TRUE(dialog->property("visible").toBool());
  // The user's part is played through the dialog's properties: the folder, then the file, then
  // accept, which lets the pending task finish.
  dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
  dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
  QMetaObject::invokeMethod(dialog, "accept");
  const auto chosen = testing::runTask(std::move(choosing));
  ASSERT_EQ(chosen.size(), 1u);
  // The name comes back without its folder.
  EXPECT_EQ(chosen[0].name, "menu.pdf");
  EXPECT_EQ(chosen[0].bytes, QByteArray("%PDF-1.4 a menu"));
}

// The width also goes into the picture names, so the two runs do not overwrite each other's
// output.
INSTANTIATE_TEST_SUITE_P(Widths, MenuImportRenders, ::testing::Values(1280, 400));

}  // namespace
}  // namespace quorvel
