// Imports a printed menu end to end on a file-backed cloud ("cloud.sqlite" in the folder) as an
// owner would: the restaurant registered with "Fish Pie" on its menu at 12.00, then the two-column
// test page (or the PDF given) read by the cloud, reviewed with the unread prices typed and the
// price change ticked, and written. Prints "result: <the result message>" (or "stopped: <toast>"),
// then the stored menu and the import history, one JSON object a line.
//
//   quorvel_menu_import_scenario <folder> [menu.pdf]
#include "core/data/firebase/cloud_backend.h"
#include "core/errors/error_text.h"
#include "core/platform/folder_roots.h"
#include "support/menu_import_story.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: quorvel_menu_import_scenario <folder> [menu.pdf]" << std::endl;
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(folder);
  quorvel::ScopedFolderRoots roots(folder + "/Documents", folder + "/Application Support");
  try {
    QByteArray pdf = quorvel::testing::twoColumnMenuPdf();
    if (argc == 3) {
      QFile file(QString::fromLocal8Bit(argv[2]));
      if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << argv[2] << std::endl;
        return 2;
      }
      pdf = file.readAll();
    }
    const auto backend = quorvel::cloud::CloudBackend::openFile(folder + "/cloud.sqlite");
    quorvel::testing::MenuImportStory story(backend->connectDevice());
    story.registerWithMenu();
    // The owner types a price into every "Price" the review asks for.
    quorvel::testing::MenuImportAnswers answers;
    answers.typedPrices = {{"Garlic Bread", "3.95"}, {"Market Fish", "17,50"}};
    const auto run = story.import(std::move(pdf), answers);
    if (run.result)
      std::cout << "result: " << run.result->message() << std::endl;
    else
      std::cout << "stopped: " << run.toast.toStdString() << std::endl;
    if (run.result) story.waitForMarks();
    for (const auto& line : story.menuJsonLines()) std::cout << line << std::endl;
    for (const auto& line : story.historyJsonLines()) std::cout << line << std::endl;
    return run.result ? 0 : 1;
  } catch (...) {
    std::cerr << "menu import scenario failed: " << quorvel::errorText(std::current_exception()).toStdString() << std::endl;
    return 1;
  }
}
