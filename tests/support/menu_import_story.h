#pragma once

// A whole menu import as an owner makes it, on a cloud the caller opens: the restaurant
// registered with a menu already holding a dish, then the import flow over the app's own steps
// (the cloud's reading of the page, the menu, the write, the history) with only a person's
// answers scripted: the introduction accepted, a PDF picked, the review answered through its
// view model. Training mode is fixed off: the story keeps no sales file. The scenario tool and
// the end-to-end test share it.

#include "core/providers/process_state.h"
#include "features/menu_import/models/menu_import_result.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloud {
class CloudApp;
}

namespace quorvel::testing {

// The menu the restaurant holds before the import: "Mains" with "Fish Pie" at 12.00 (the short
// test page prints it at 14.00).
inline constexpr double kStoredFishPiePrice = 12.0;

struct MenuImportAnswers {
  std::map<std::string, QString> typedPrices;  // by dish name: the text typed into "Price"
  bool tickChanges = true;                      // every price change that may be ticked
};

// A dish row as the review screen's list showed it when it opened.
struct ReviewedDish {
  std::string name;
  std::string group;  // the heading it stands under
  bool included = false;
  bool asksPrice = false;  // the required "Price" field
  std::vector<std::string> warnings;
};

// A price change as the review offered it.
struct ReviewedChange {
  std::string name;
  double oldPrice = 0;
  double newPrice = 0;
  bool canTick = false;
};

struct MenuImportStoryRun {
  std::optional<MenuImportResult> result;  // none: the flow stopped (its toast or `refused` says why)
  QString toast;                           // the window's toast after the import
  std::vector<ReviewedDish> reviewed;
  std::vector<ReviewedChange> offeredChanges;
  // When "Import Menu" was refused: the field it asked for, as "Market Fish: price".
  std::string refused;
  // When the page could not be read: the "Couldn't read the menu" question's text (declined).
  std::string readFailure;
  std::vector<std::string> progress;  // each progress text the reading reported
};

// The menu as `menuJsonLines` prints it, read back: each dish by name with its price and its
// category's name, and every category name, as often as stored.
struct StoredMenuDish {
  double price = 0;
  std::string category;
  int stored = 0;  // documents of that name
};
struct StoredMenu {
  std::map<std::string, StoredMenuDish> dishes;
  std::vector<std::string> categories;
};
StoredMenu readStoredMenu(const std::vector<std::string>& jsonLines);

class MenuImportStory {
 public:
  // Over `process`, whose folders it writes in.
  MenuImportStory(std::shared_ptr<cloud::CloudApp> device, std::shared_ptr<ProcessState> process);
  ~MenuImportStory();
  MenuImportStory(const MenuImportStory&) = delete;
  MenuImportStory& operator=(const MenuImportStory&) = delete;

  void registerWithMenu();
  MenuImportStoryRun import(QByteArray pdf, MenuImportAnswers answers);

  // The stored menu, one JSON object a document sorted by collection and id:
  // {"collection":…,"id":…,"data":{…}} without the guard stamps.
  std::vector<std::string> menuJsonLines();
  // The import history: {"id":…,"status":…,"sourceType":…} newest last by id order.
  std::vector<std::string> historyJsonLines();
  // The history is marked after the write without waiting: gives it up to ten seconds to show.
  void waitForMarks();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorvel::testing
