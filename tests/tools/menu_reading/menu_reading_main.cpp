// Reads printed menus the way the import function does and prints each draft.
//   quorvel_menu_reading <folder>       writes the generated test menus into the folder (a
//                                       two-column text PDF, the same page as a 300 dpi PNG and
//                                       as an image-only PDF), reads each and prints its draft
//                                       and a score line
//   quorvel_menu_reading --read <file>  reads one PDF or photo and prints its draft
//   quorvel_menu_reading --corpus <pdf|scans|photos|all> <folder> [layout...]
//                                       writes the layouts of the test menus (or the named
//                                       ones) into the folder, each file with its truth beside
//                                       it, reads each and prints its score, then a table
// Exit code 0 when every page was read, 1 when one could not be, 2 for a wrong call.

#include "core/data/firebase/parse_menu_import.h"
#include "core/data/firestore/value.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "support/menu_corpus.h"
#include "support/menu_test_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <ctime>
#include <functional>
#include <cstdio>
#include <iomanip>
#include <iostream>

namespace {

using namespace quorvel;

// Gives an amount two decimals, so 3.5 becomes "3.50" and 12 becomes "12.00". The buffer holds 31
// characters and the closing zero; snprintf cuts anything longer instead of writing past it.
std::string money(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

// Prints the draft in its own order: the draft's warnings first, then each dish with its
// description, choices and warnings indented below it.
void printDraft(const MenuImportDraft& draft) {
  for (const auto& warning : draft.warnings) std::cout << "! " << warning << "\n";
  // Starts as a value unlike an empty category, so a first dish without one still gets the "(no
  // category)" heading. Starting from "" would leave that heading out.
  std::string category = "\x01";
  for (const auto& item : draft.items) {
    // A heading is printed when the category differs from the dish before. Dishes are not grouped
    // here, so a category that comes back later in the draft gets its heading again.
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
  // Printed before the reading, so a file that is refused still has its title above the "not read"
  // line.
  std::cout << "== " << title << "\n";
  QElapsedTimer took;
  took.start();
  try {
    // The limit counts from here, so each call gets the full time whatever earlier files took. The
    // steady clock keeps a change of the system time from moving the deadline.
    const auto deadline = std::chrono::steady_clock::now() + cloud::kMenuImportReadingLimit;
    const auto draft = MenuImportDraft::fromMap(cloud::readMenuImportDraft({MenuPageFile{bytes, mimeType}}, deadline));
    printDraft(draft);
    std::cout << "read in " << took.elapsed() << " ms\n";
    // Only menus with a known truth can be scored. The --read call passes no score and gets the
    // draft and the time alone.
    if (score) {
      *score = testing::scorePrintedMenu(draft);
      std::cout << "score: " << score->line() << "\n";
    }
    return true;
  } catch (const cloud::FunctionRefusal& refusal) {
    // A refusal is an expected answer and goes to standard output with the drafts. Other
    // exceptions are not caught here. The caller's score keeps its starting value, as nothing was
    // assigned.
    std::cout << "not read: " << refusal.message << "\n";
    return false;
  }
}

// Goes by the file's suffix in small letters, without looking at the bytes: "Menu.PDF" gives
// application/pdf. Any other suffix, or none, counts as a JPEG photo.
std::string mimeTypeOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"pdf") return "application/pdf";
  if (suffix == u"png") return "image/png";
  if (suffix == u"webp") return "image/webp";
  return "image/jpeg";
}

// Returns the exit code for a wrong call, so a caller can write "return usage()".
int usage() {
  std::cerr << "usage: quorvel_menu_reading <folder> | --read <file> | --corpus <pdf|scans|photos|all> <folder> [layout...]\n";
  return 2;
}

// A write that takes fewer bytes than given counts as failed, just like a file that can't be
// opened. Both are reported here, so callers only need to return their exit code.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) return true;
  std::cerr << "can't write " << path.toStdString() << "\n";
  return false;
}

// Writes, reads and scores the corpus layouts; prints a table of scores at the end.
int readCorpus(const QString& which, const QDir& folder, const QStringList& named) {
  // One way to turn a layout into page files. The layout loop treats PDFs, scans and photos alike
  // through the files function.
  struct Form {
    std::string name;
    std::function<std::vector<MenuPageFile>(const testing::CorpusLayout&)> files;
    QString suffix;  // of each page's file
  };
  std::vector<Form> forms;
  const auto scanned = [](testing::CorpusForm form) {
    // The form is captured by value because the returned function is called long after this helper
    // has returned; a reference would dangle by then.
    return [form](const testing::CorpusLayout& layout) { return testing::corpusFiles(layout, form); };
  };
  if (which == u"pdf" || which == u"all") forms.push_back({"pdf", scanned(testing::CorpusForm::pdf), ".pdf"});
  if (which == u"scans" || which == u"all") {
    forms.push_back({"scan300", scanned(testing::CorpusForm::scan300), ".png"});
    forms.push_back({"scan150", scanned(testing::CorpusForm::scan150), ".png"});
  }
  if (which == u"photos" || which == u"all")
    for (const auto& photo : testing::corpusPhotos())
      forms.push_back({photo.name, [photo](const testing::CorpusLayout& layout) { return testing::corpusPhotoFiles(layout, photo); },
                       ".jpg"});
  // An unknown kind such as "faxes" matches none of the tests above and leaves the list empty, so
  // the call ends here before anything is written to the folder.
  if (forms.empty()) return usage();
  struct Row {
    std::string layout;
    std::string form;
    testing::CorpusScore score;
  };
  std::vector<Row> table;
  bool allRead = true;
  for (const auto& layout : testing::menuCorpusLayouts()) {
    // With no layouts named on the command line every layout is used; otherwise a name must match
    // exactly.
    if (!named.isEmpty() && !named.contains(QString::fromStdString(layout.name))) continue;
    const QString stem = folder.filePath(QString::fromStdString(layout.name));
    // The truth is written before any reading, so it is there to compare with even when the
    // reading is refused.
    if (!writeFile(stem + ".truth.tsv", QByteArray::fromStdString(testing::corpusTruth(layout)))) return 2;
    for (const auto& form : forms) {
      const auto files = form.files(layout);
      for (std::size_t page = 0; page < files.size(); ++page) {
        // A PDF is named after the layout alone, "one_column.pdf". Images add the form and a page
        // number from 1, "one_column_scan300_page1.png", because both scan forms end in .png and
        // would otherwise overwrite each other.
        const QString suffix = form.suffix == u".pdf" ? form.suffix
                                                      : QStringLiteral("_%1_page%2%3")
                                                            .arg(QString::fromStdString(form.name))
                                                            .arg(page + 1)
                                                            .arg(form.suffix);
        if (!writeFile(stem + suffix, files[page].bytes)) return 2;
      }
      const std::string title = layout.name + " " + form.name;
      std::cout << "== " << title << "\n";
      try {
        // Measures processor time, not waiting time. The pages were made and written before this
        // point, so their cost stays out of the figure, which is later divided by the number of
        // pages.
        const std::clock_t cpu = std::clock();
        // All pages of one layout are read in a single call and share this one deadline.
        const auto deadline = std::chrono::steady_clock::now() + cloud::kMenuImportReadingLimit;
        const auto draft = MenuImportDraft::fromMap(cloud::readMenuImportDraft(files, deadline));
        const double seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        const auto score = testing::scoreCorpusDraft(testing::corpusDishes(layout), draft);
        for (const auto& miss : score.misses) std::cout << "  - " << miss << "\n";
        // The fixed two-decimal format stays set on std::cout after this line, so it also holds
        // for floating-point numbers printed later.
        std::cout << "score: " << score.line() << ", " << std::fixed << std::setprecision(2) << seconds / double(files.size())
                  << " s of CPU a page\n";
        // Only a layout that was read gets a row. A refused one shows in its "not read" line and
        // in the exit code, and the loop goes on to the next form.
        table.push_back({layout.name, form.name, score});
      } catch (const cloud::FunctionRefusal& refusal) {
        std::cout << "not read: " << refusal.message << "\n";
        allRead = false;
      }
    }
  }
  std::cout << "\n| layout | form | right | wrong prices unmarked |\n|---|---|---|---|\n";
  for (const auto& row : table)
    std::cout << "| " << row.layout << " | " << row.form << " | " << row.score.right << "/" << row.score.dishes << " ("
              << row.score.percent() << "%) | " << row.score.wrongUnmarked << " |\n";
  return allRead ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts for the generated pages, without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Drops the program's name, so args[0] is the first real argument and the list is empty when
  // none was given.
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == u"--read") {
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
      std::cerr << "can't open " << args[1].toStdString() << "\n";
      return 2;
    }
    return readAndPrint(args[1].toStdString(), file.readAll(), mimeTypeOf(args[1])) ? 0 : 1;
  }
  // Everything after the folder is a layout name, and there may be none. With fewer than three
  // arguments the call falls through to the usage line below.
  if (args.size() >= 3 && args[0] == u"--corpus") {
    const QDir folder(args[2]);
    if (!QDir().mkpath(folder.path())) {
      std::cerr << "can't make " << folder.path().toStdString() << "\n";
      return 2;
    }
    return readCorpus(args[1], folder, args.mid(3));
  }
  // The size is tested first, so args[0] is not touched on an empty list. A lone argument with a
  // leading dash, such as "--read" without its file, is taken for a wrong call and not for a
  // folder name.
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
    // Puts the bytes on disk before the slow reading starts. The reading itself uses page.bytes,
    // not the file.
    file.close();
    testing::PrintedMenuScore score;
    // The call stands left of &&, so the remaining menus are still read and scored after one
    // fails. The other way round, the first failure would skip them.
    allRead = readAndPrint(page.name, page.bytes, page.mimeType, &score) && allRead;
  }
  return allRead ? 0 : 1;
}
