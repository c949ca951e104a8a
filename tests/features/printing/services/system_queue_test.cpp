// The system's spooler and printing against a private cupsd, started and stopped by this test:
// a raw queue whose capture backend keeps each job's bytes and title, and a closed queue.

#include "core/errors/printer_failure.h"
#include "core/platform/raw_print_spooler.h"
#include "core/platform/system_printing.h"
#include "features/printing/services/device_printer_transport.h"
#include "printing_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

void writeText(const QString& path, const QString& text, QFile::Permissions permissions = {}) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text.toUtf8());
  file.close();
  if (permissions) file.setPermissions(permissions);
}

class SystemQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QFile::exists("/usr/sbin/cupsd")) return;
    folder_ = new QTemporaryDir();
    const QString d = folder_->path();
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"bin/backend", "spool", "tmp", "cache", "state", "out"}) QDir(d).mkpath(sub);
    for (const char* link : {"daemon", "filter", "notifier"})
      QFile::link(QString("/usr/lib/cups/") + link, d + "/bin/" + link);
    // Owned by root with mode 0700, the backend runs as root and can write here.
    writeText(d + "/bin/backend/capture",
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
              "dir=\"${DEVICE_URI#capture:}\"\n"
              "mkdir -p \"$dir\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/$1.part\"; else cat > \"$dir/$1.part\"; fi\n"
              "printf '%s' \"$3\" > \"$dir/$1.title\"\n"
              "mv \"$dir/$1.part\" \"$dir/$1.bin\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeText(d + "/cupsd.conf", "Listen " + d + "/cups.sock\nLogLevel info\nDefaultPolicy default\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    writeText(d + "/cups-files.conf", "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                                          "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nServerBin " + d +
                                          "/bin\nDataDir /usr/share/cups\nAccessLog " + d + "/access_log\nErrorLog " +
                                          d + "/error_log\nPageLog " + d + "/page_log\n");
    writeText(d + "/printers.conf", "<Printer capture>\nInfo Capture\nDeviceURI capture:" + d +
                                        "/out\nState Idle\nAccepting Yes\n</Printer>\n"
                                        "<Printer closed>\nInfo Closed\nDeviceURI capture:" + d +
                                        "/out-closed\nState Idle\nAccepting No\n</Printer>\n");
    cupsd_ = new QProcess();
    cupsd_->start("/usr/sbin/cupsd", {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    if (!cupsd_->waitForStarted(5000)) return;
    testing::spinUntil([&] { return QFile::exists(d + "/cups.sock"); }, 5000);
    qputenv("CUPS_SERVER", (d + "/cups.sock").toUtf8());
  }
  static void TearDownTestSuite() {
    if (cupsd_) {
      cupsd_->terminate();  // this test's own cupsd, by its process
      if (!cupsd_->waitForFinished(5000)) cupsd_->kill();
      cupsd_->waitForFinished(5000);
    }
    delete cupsd_;
    cupsd_ = nullptr;
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    if (!cupsd_ || cupsd_->state() != QProcess::Running || !QFile::exists(folder_->filePath("cups.sock")))
      GTEST_SKIP() << "cupsd (cups-daemon) is not available";
  }

  // The jobs captured so far: (title, bytes) in job order, once `count` have arrived.
  std::vector<std::pair<QString, QByteArray>> captured(int count) {
    QDir out(folder_->filePath("out"));
    testing::spinUntil([&] { return static_cast<int>(out.entryList({"*.bin"}).size()) >= count; }, 15000);
    std::vector<std::pair<QString, QByteArray>> jobs;
    QStringList bins = out.entryList({"*.bin"}, QDir::Files);
    std::sort(bins.begin(), bins.end(), [](const QString& a, const QString& b) {
      return a.section('.', 0, 0).toInt() < b.section('.', 0, 0).toInt();
    });
    for (const QString& bin : bins) {
      QFile data(out.filePath(bin));
      QFile title(out.filePath(bin.section('.', 0, 0) + ".title"));
      data.open(QIODevice::ReadOnly);
      title.open(QIODevice::ReadOnly);
      jobs.emplace_back(QString::fromUtf8(title.readAll()), data.readAll());
      data.close();
      data.remove();
      title.remove();
    }
    return jobs;
  }

  static std::exception_ptr run(QCoro::Task<void> task) {
    auto outcome = std::make_shared<testing::Followed>();
    auto followed = testing::followTask(std::move(task), outcome);
    testing::spinUntil([&] { return outcome->done; }, 20000);
    EXPECT_TRUE(outcome->done);
    return outcome->error;
  }

  std::shared_ptr<RawPrintSpooler> spooler_ = RawPrintSpooler::system();
  std::shared_ptr<SystemPrinting> printing_ = SystemPrinting::system();
  static QTemporaryDir* folder_;
  static QProcess* cupsd_;
};

QCoro::Task<void> keepAnswer(QCoro::Task<bool> printed, std::shared_ptr<bool> answer) {
  *answer = co_await std::move(printed);
}

QTemporaryDir* SystemQueueTest::folder_ = nullptr;
QProcess* SystemQueueTest::cupsd_ = nullptr;

TEST_F(SystemQueueTest, EachCopyIsItsOwnJobByteForByteUnderTheJobName) {
  const auto installed = printing_->installedPrinters();
  EXPECT_NE(std::find(installed.begin(), installed.end(), InstalledPrinter{"capture", "Capture"}), installed.end());
  QByteArray ticket("\x1b@\x1dv0\x00raster\x00\xff", 14);
  int steps = 0;
  EXPECT_FALSE(run(printBytesThroughSpooler(spooler_, printing_, ticket, 2, "order_7-kitchen",
                                            [&]() -> QCoro::Task<void> {
                                              ++steps;
                                              co_return;
                                            },
                                            "capture")));
  EXPECT_EQ(steps, 2);
  const auto jobs = captured(2);
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& [title, bytes] : jobs) {
    EXPECT_EQ(title, "order_7-kitchen");
    EXPECT_EQ(bytes, ticket);
  }
}

TEST_F(SystemQueueTest, RefusalsOfTheSpoolerAndOfSystemPrinting) {
  const std::exception_ptr uninstalled =
      run(printBytesThroughSpooler(spooler_, printing_, "x", 1, "job", {}, "nope"));
  ASSERT_TRUE(printerFailureIn(uninstalled));
  EXPECT_EQ(printerFailureIn(uninstalled)->message(),
            "Couldn't open the printer \"nope\". Check that it is on and installed.");
  EXPECT_FALSE(printerFailureIn(uninstalled)->detail());

  const std::exception_ptr closed = run(printBytesThroughSpooler(spooler_, printing_, "x", 1, "job", {}, "closed"));
  ASSERT_TRUE(printerFailureIn(closed));
  EXPECT_EQ(printerFailureIn(closed)->message(), "Couldn't print on \"closed\". Check the printer and try again.");
  ASSERT_TRUE(printerFailureIn(closed)->detail());
  EXPECT_EQ(printerFailureIn(closed)->detail()->rfind("cupsCreateJob: CUPS error ", 0), 0u)
      << *printerFailureIn(closed)->detail();

  DevicePrinterTransport transport(kPrinterTimeout, spooler_, printing_);
  const std::exception_ptr gone =
      run(keepAnswer(transport.printPdf(SystemPrintTarget{"gone"}, 1, "job", {},
                                        [](const PdfPageOffer&) { return QByteArray("%PDF-"); }),
                     std::make_shared<bool>()));
  ASSERT_TRUE(printerFailureIn(gone));
  EXPECT_EQ(printerFailureIn(gone)->message(), "This printer is no longer available on this device.");
}

TEST_F(SystemQueueTest, APdfArrivesAsBuilt) {
  const QByteArray pdf("%PDF-1.4\n% a receipt as built\n%%EOF\n");
  PdfPageOffer offered{0, 0, 0};
  auto finished = std::make_shared<bool>(false);
  EXPECT_FALSE(run(keepAnswer(printing_->printPdf("capture", "bill_1-final-bill",
                                                  [&](const PdfPageOffer& offer) {
                                                    offered = offer;
                                                    return pdf;
                                                  }),
                              finished)));
  EXPECT_TRUE(*finished);
  EXPECT_DOUBLE_EQ(offered.width, 595.28);
  EXPECT_DOUBLE_EQ(offered.margin, 56.69);
  const auto jobs = captured(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].first, "bill_1-final-bill");
  EXPECT_EQ(jobs[0].second, pdf);
}

}  // namespace
}  // namespace quorvel
