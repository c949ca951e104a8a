// Reads printed menus the way the import function does and prints each draft.
//   quorvel_menu_reading <folder>       writes the generated test menus into the folder (a
//                                       two-column text PDF, the same page as a 300 dpi PNG and
//                                       as an image-only PDF), reads each and prints its draft
//                                       and a score line
//   quorvel_menu_reading --read <file>  reads one PDF or photo and prints its draft
// Exit code 0 when every page was read, 1 when one could not be, 2 for a wrong call.

#include "core/data/firebase/parse_menu_import.h"
#include "core/data/firestore/value.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "support/menu_test_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

using namespace quorvel;

std::string money(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

void printDraft(const MenuImportDraft& draft) {
  for (const auto& warning : draft.warnings) std::cout << "! " << warning << "\n";
  std::string category = "\x01";
  for (const auto& item : draft.items) {
    if (item.category != category) {
      category = item.category;
      std::cout << "## " << (category.empty() ? "(no category)" : category) << "\n";
    }
    std::cout << "  " << item.name << " ... " << money(item.basePrice) << "\n";
    if (!item.description.empty()) std::cout << "      " << item.description << "\n";
    for (const auto& choice : item.choices) {
      std::cout << "      ? " << choice.name << (choice.mustAsk ? " (must ask)" : " (optional)") << ":";
      for (const auto& answer : choice.answers) std::cout << " " << answer.name << " +" << money(answer.priceDelta);
      std::cout << "\n";
    }
    for (const auto& warning : item.warnings) std::cout << "      ! " << warning << "\n";
  }
}

// Reads one file's pages; prints its draft. False when it could not be read.
bool readAndPrint(const std::string& title, const QByteArray& bytes, const std::string& mimeType,
                  testing::PrintedMenuScore* score = nullptr) {
  std::cout << "== " << title << "\n";
  QElapsedTimer took;
  took.start();
  try {
    const auto deadline = std::chrono::steady_clock::now() + cloud::kMenuImportReadingLimit;
    const auto draft = MenuImportDraft::fromMap(cloud::readMenuImportDraft({MenuPageFile{bytes, mimeType}}, deadline));
    printDraft(draft);
    std::cout << "read in " << took.elapsed() << " ms\n";
    if (score) {
      *score = testing::scorePrintedMenu(draft);
      std::cout << "score: " << score->line() << "\n";
    }
    return true;
  } catch (const cloud::FunctionRefusal& refusal) {
    std::cout << "not read: " << refusal.message << "\n";
    return false;
  }
}

std::string mimeTypeOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"pdf") return "application/pdf";
  if (suffix == u"png") return "image/png";
  if (suffix == u"webp") return "image/webp";
  return "image/jpeg";
}

int usage() {
  std::cerr << "usage: quorvel_menu_reading <folder> | --read <file>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts for the generated pages, without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == u"--read") {
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
      std::cerr << "can't open " << args[1].toStdString() << "\n";
      return 2;
    }
    return readAndPrint(args[1].toStdString(), file.readAll(), mimeTypeOf(args[1])) ? 0 : 1;
  }
  if (args.size() != 1 || args[0].startsWith(u'-')) return usage();

  const QDir folder(args[0]);
  if (!QDir().mkpath(folder.path())) {
    std::cerr << "can't make " << folder.path().toStdString() << "\n";
    return 2;
  }
  const struct {
    const char* name;
    QByteArray bytes;
    const char* mimeType;
  } pages[] = {
      {"menu_text.pdf", testing::printedMenuPdf(), "application/pdf"},
      {"menu_300dpi.png", testing::printedMenuPng(300), "image/png"},
      {"menu_scanned.pdf", testing::imageOnlyMenuPdf(), "application/pdf"},
  };
  bool allRead = true;
  for (const auto& page : pages) {
    QFile file(folder.filePath(QString::fromLatin1(page.name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(page.bytes) != page.bytes.size()) {
      std::cerr << "can't write " << file.fileName().toStdString() << "\n";
      return 2;
    }
    file.close();
    testing::PrintedMenuScore score;
    allRead = readAndPrint(page.name, page.bytes, page.mimeType, &score) && allRead;
  }
  return allRead ? 0 : 1;
}
