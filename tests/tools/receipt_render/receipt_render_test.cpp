/*
 * Runs the built receipt tool as a separate process and judges it by its exit code, the files it
 * leaves and the bytes it sends. One test checks the written papers by their first bytes; the
 * other plays the network printer with a local TCP server and compares what arrives with the
 * stream file on disk. Both also pin the exit codes for bad arguments.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// Returns -1 for a crash, which can't be mistaken for the tool's own codes 0, 1 and 2. The timeout
// check is an EXPECT because gtest's ASSERT macros need a function returning void.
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
        // The length is given explicitly because the last expected byte is zero, which would
        // otherwise end the string after four. The PNGs are checked only for being there.
        EXPECT_EQ(head, QByteArray("\x1B\x40\x1B\x33\x00", 5));
      } else if (QByteArray(form).endsWith(".pdf")) {
        EXPECT_EQ(head, QByteArray("%PDF-"));
      }
    }
  }
  EXPECT_EQ(runTool({folder.path()}), 2) << "a missing business name is a usage error";
}

TEST(ReceiptRenderToolTest, SendsTheTestPageToANetworkPrinter) {
  QTcpServer printer;
  ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
  QByteArray received;
  int connections = 0;
  QObject::connect(&printer, &QTcpServer::newConnection, [&] {
    // One newConnection signal may stand for several waiting sockets, so the loop empties the
    // queue.
    while (QTcpSocket* peer = printer.nextPendingConnection()) {
      ++connections;
      QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
    }
  });
  QTemporaryDir folder;
  QProcess process;
  process.start(QStringLiteral(QUORVEL_RECEIPT_RENDER),
                {folder.path(), QStringLiteral("Spice House"), QStringLiteral("--send"),
                 QStringLiteral("127.0.0.1:%1").arg(printer.serverPort()), QStringLiteral("--copies"),
                 QStringLiteral("2")});
  // The event loop runs while the tool sends, so the printer reads.
  while (process.state() != QProcess::NotRunning) {
    // The server lives in this thread, so one long waitForFinished would keep it from accepting or
    // reading. Short turns of both let the tool and the printer progress together.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    process.waitForFinished(20);
  }
  // The tool may exit with its last bytes still unread in the socket, so a few more rounds collect
  // them.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  QFile page(QDir(folder.path()).filePath(QStringLiteral("test_page_mm80.escpos")));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray stream = page.readAll();
  // Both copies must come over a single connection, one straight after the other.
  EXPECT_EQ(connections, 1);
  EXPECT_EQ(received, stream + stream);

  EXPECT_EQ(runTool({folder.path(), QStringLiteral("Spice House"), QStringLiteral("--send"),
                     QStringLiteral("127.0.0.1")}),
            2)
      << "a host without a port is a usage error";
  // 70000 parses as a number, so the tool gets past its usage check and fails only when sending:
  // exit code 1, not 2.
  EXPECT_EQ(runTool({folder.path(), QStringLiteral("Spice House"), QStringLiteral("--send"),
                     QStringLiteral("127.0.0.1:70000")}),
            1)
      << "a port outside 1..65535 is refused";
}

}  // namespace
}  // namespace quorvel::testing
