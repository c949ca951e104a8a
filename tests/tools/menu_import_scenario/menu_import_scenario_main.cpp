// Imports a printed menu end to end on a file-backed cloud ("cloud.sqlite" in the folder) as an
// owner would: the restaurant registered with "Fish Pie" on its menu at 12.00, then the short
// test page (or the PDF given) read by the cloud, reviewed with the unread prices typed and the
// price changes ticked, and written. Prints "result: <the result message>", or "stopped: <why>"
// when the import ended before the write, then the stored menu and the import history, one JSON
// object a line.
//
//   quorvel_menu_import_scenario <folder> [menu.pdf]
// Exit code 0 when the import was written, 1 when it stopped or failed, 2 for a wrong call.
#include "core/data/firebase/cloud_backend.h"
#include "core/errors/error_text.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"
#include "support/menu_import_story.h"
#include "support/menu_test_page.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <iostream>

namespace {

std::string stoppedBecause(const quorvel::testing::MenuImportStoryRun& run) {
  if (!run.refused.empty()) return "the review asks for " + run.refused;
  if (!run.readFailure.empty()) return "Couldn't read the menu: " + run.readFailure;
  return run.toast.isEmpty() ? std::string("no answer") : run.toast.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: quorvel_menu_import_scenario <folder> [menu.pdf]" << std::endl;
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (!QDir().mkpath(folder)) {
    std::cerr << "cannot make " << argv[1] << std::endl;
    return 2;
  }
  auto process = std::make_shared<quorvel::ProcessState>();
  process->part<quorvel::FolderRoots>() = quorvel::FolderRoots(folder + "/Documents", folder + "/Application Support");
  QByteArray pdf;
  if (argc == 3) {
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) {
      std::cerr << "cannot read " << argv[2] << std::endl;
      return 2;
    }
    pdf = file.readAll();
  } else {
    pdf = quorvel::testing::shortMenuPdf();
  }
  try {
    const auto backend = quorvel::cloud::CloudBackend::openFile(folder + "/cloud.sqlite");
    quorvel::testing::MenuImportStory story(backend->connectDevice(), process);
    story.registerWithMenu();
    // The owner types a price into each "Price" the short page leaves to ask.
    const auto run = story.import(std::move(pdf), {.typedPrices = {{"Garlic Bread", "3.95"}, {"Market Fish", "17,50"}},
                                                   .tickChanges = true});
    if (run.result) {
      std::cout << "result: " << run.result->message() << std::endl;
      story.waitForMarks();
    } else {
      std::cout << "stopped: " << stoppedBecause(run) << std::endl;
    }
    for (const auto& line : story.menuJsonLines()) std::cout << line << std::endl;
    for (const auto& line : story.historyJsonLines()) std::cout << line << std::endl;
    return run.result ? 0 : 1;
  } catch (...) {
    std::cerr << "menu import scenario failed: " << quorvel::errorText(std::current_exception()).toStdString() << std::endl;
    return 1;
  }
}
