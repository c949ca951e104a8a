// A restaurant's first night on one till, through its window, on an empty machine: the owner
// registers and confirms the mail from the till's own mail folder, opens the restaurant, sets
// up the kitchen printer (a loopback printer of the test) and prints its test page, cashes in and
// cashes out; the till started again on the same folders keeps the owner signed in and the day
// cashed out.
#include "service_steps.h"
#include "story_support.h"
#include "till_process.h"

#include "support/loopback_printer.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::e2e {
namespace {

class OwnerStory : public ::testing::Test {
 protected:
  QTemporaryDir folder;
};

TEST_F(OwnerStory, RegistersSetsUpTheKitchenPrinterCashesInAndOut) {
  testing::LoopbackRecorder kitchen;
  ASSERT_TRUE(kitchen.listening);
  const QString tillFolder = folder.filePath(QStringLiteral("till"));
  {
    TillProcess till(QStringLiteral("owner"), tillFolder);
    registerOwner(till, QStringLiteral("olivia@harbour.test"));
    confirmFromMailFolder(till);
    openTheRestaurant(till);
    till.shot(QStringLiteral("dashboard"));

    addKitchenPrinter(till, kitchen);
    cashIn(till);

    cashOut(till);
    till.quit();
    EXPECT_TRUE(till.warnings().isEmpty());
  }

  // The cash out saved the day's records where the owner was told.
  QStringList saved;
  for (QDirIterator files(tillFolder + QStringLiteral("/Documents/Quorvel Sales Data"), QDir::Files,
                          QDirIterator::Subdirectories);
       files.hasNext();)
    saved << files.next();
  EXPECT_FALSE(saved.isEmpty()) << "the cash out saved nothing to Documents/Quorvel Sales Data";

  // The till again, as after closing its window: still signed in, the day still cashed out.
  TillProcess again(QStringLiteral("restart"), tillFolder);
  again.step(QStringLiteral("the dashboard after a restart"));
  again.see(QStringLiteral("Today's Sales"), 60000);
  again.see(QStringLiteral("No business day open"));
  again.shot(QStringLiteral("dashboard"));
  again.quit();
  EXPECT_TRUE(again.warnings().isEmpty());
}

}  // namespace
}  // namespace quorvel::e2e
