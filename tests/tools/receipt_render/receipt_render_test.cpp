#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

int runTool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(QUORVEL_RECEIPT_RENDER), arguments);
  EXPECT_TRUE(process.waitForFinished(120'000));
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(ReceiptRenderToolTest, WritesEveryPaperInEveryForm) {
  QTemporaryDir folder;
  ASSERT_EQ(runTool({folder.path(), QStringLiteral("Spice House")}), 0);
  for (const char* paper : {"sample_order", "final_bill", "test_page"}) {
    SCOPED_TRACE(paper);
    for (const char* form : {"_mm58.escpos", "_mm80.escpos", "_42col.escpos", "_mm58.pdf", "_mm80.pdf", "_a4.pdf",
                             "_mm58_band1.png", "_mm80_band1.png", "_42col_band1.png"}) {
      QFile file(QDir(folder.path()).filePath(QString::fromLatin1(paper) + QString::fromLatin1(form)));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << form;
      const QByteArray head = file.read(5);
      if (QByteArray(form).endsWith(".escpos")) {
        EXPECT_EQ(head, QByteArray("\x1B\x40\x1B\x33\x00", 5));
      } else if (QByteArray(form).endsWith(".pdf")) {
        EXPECT_EQ(head, QByteArray("%PDF-"));
      }
    }
  }
  EXPECT_EQ(runTool({folder.path()}), 2) << "a missing business name is a usage error";
}

}  // namespace
}  // namespace quorvel::testing
