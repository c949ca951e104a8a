/*
 * Lets the user choose menu pages in a QML file dialog and reads each chosen file into memory. The
 * chooser is a coroutine: it creates the dialog, hands it a result object, opens it and resumes
 * once that result is finished. Cancelling gives an empty list, while a dialog that can't be
 * created throws.
 */
#include "features/menu_import/presentation/menu_import_sources.h"

#include "shared/widgets/app_dialog.h"
#include "shared/widgets/qml_file.h"

#include <QCoroSignal>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace quorvel {

QCoro::Task<std::vector<MenuImportChosenFile>> QmlMenuImportFileChooser::chooseFiles(QPointer<QQuickItem> context,
                                                                                      std::vector<std::string> extensions) {
  std::vector<MenuImportChosenFile> chosen;
  QQmlEngine* engine = context ? qmlEngine(context.data()) : nullptr;
  // Without an engine or a window no dialog can be shown, and the caller gets the same empty list
  // as after a cancel.
  if (!engine || !context->window()) co_return chosen;
  QQmlComponent component(engine, QmlFile{QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportFileDialog")}.url());
  QStringList patterns;
  for (const auto& extension : extensions) patterns << QStringLiteral("*.") + QString::fromStdString(extension);
  // The coroutine's frame owns the dialog, so it lives through the wait below and is deleted on
  // every way out.
  std::unique_ptr<QObject> dialog(component.beginCreate(qmlContext(context.data())));
  if (!dialog) throw std::runtime_error("The file dialog could not be opened: " + component.errorString().toStdString());
  QPointer<DialogResult> result = new DialogResult(dialog.get());
  // The properties are set between beginCreate and completeCreate, so they are in place before the
  // dialog's completion handlers run.
  dialog->setProperty("reply", QVariant::fromValue(result.data()));
  dialog->setProperty("parentWindow", QVariant::fromValue<QWindow*>(context->window()));
  // Extensions "jpg" and "pdf" give the filter "Menu pages (*.jpg *.pdf)".
  dialog->setProperty("nameFilters", QStringList{QStringLiteral("Menu pages (%1)").arg(patterns.join(u' '))});
  component.completeCreate();
  QMetaObject::invokeMethod(dialog.get(), "open");
  // If the result is already done, its signal has passed and waiting for it would never end.
  if (!result->done()) co_await qCoro(result.data(), &DialogResult::finished);
  const auto answer = result ? result->value() : std::nullopt;
  if (!answer) co_return chosen;
  // The dialog's list of URLs, as QML hands it over: a list of URLs or a list of values.
  QList<QUrl> urls;
  if (answer->metaType() == QMetaType::fromType<QList<QUrl>>()) urls = answer->value<QList<QUrl>>();
  else
    for (const QVariant& value : answer->toList()) urls << value.toUrl();
  for (const QUrl& url : urls) {
    // A URL that is not a local file gives an empty path, so opening fails and the entry keeps its
    // name but has no bytes. An empty file that opens has empty bytes instead of none.
    QFile file(url.toLocalFile());
    MenuImportChosenFile one{.name = url.fileName().toStdString(), .bytes = std::nullopt};
    if (file.open(QIODevice::ReadOnly)) one.bytes = file.readAll();
    chosen.push_back(std::move(one));
  }
  co_return chosen;
}

const Provider<std::shared_ptr<const MenuImportSourcePicker>> menuImportSourcePickerProvider{
    "menuImportSourcePickerProvider", [](Ref&) {
      return std::make_shared<const MenuImportSourcePicker>(std::make_shared<QmlMenuImportFileChooser>(),
                                                            std::make_shared<NoMenuImportCamera>());
    }};

}  // namespace quorvel
