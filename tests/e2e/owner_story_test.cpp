// A restaurant's first night on one till, through its window, on an empty machine: the owner
// registers and confirms the mail from the till's own mail folder, reaches the dashboard, and
// runs the till.
#include "story_support.h"
#include "till_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::e2e {
namespace {

class OwnerStory : public ::testing::Test {
 protected:
  QTemporaryDir folder;
};

TEST_F(OwnerStory, RegistersConfirmsTheMailAndReachesTheDashboard) {
  TillProcess till(QStringLiteral("owner"), folder.filePath(QStringLiteral("till")));
  registerOwner(till, QStringLiteral("olivia@harbour.test"));
  confirmFromMailFolder(till);
  openTheRestaurant(till);
  till.step(QStringLiteral("dashboard"));
  till.see(QStringLiteral("Dashboard"), 60000);
  till.shot(QStringLiteral("dashboard"));
  till.quit();
  EXPECT_TRUE(till.warnings().isEmpty());
}

}  // namespace
}  // namespace quorvel::e2e
