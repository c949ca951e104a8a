/*
 * Runs a throwaway print server and collects what is printed to it. The constructor writes the
 * configuration, the queues and a shell backend into the temporary folder, then starts cupsd and
 * sets CUPS_SERVER. A job sent to a queue passes through the backend, which leaves its files in
 * that queue's out- folder, where captured() waits for them and takes them. Callers check
 * running() first, since the constructor reports no failure.
 */
#include "support/private_cupsd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>
#include <functional>

namespace quorvel::testing {

namespace {

// The permissions are set after closing; left empty, the file keeps the ones it was created with.
void writeText(const QString& path, const QString& text, QFile::Permissions permissions = {}) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(text.toUtf8());
  file.close();
  if (permissions) file.setPermissions(permissions);
}

// Handles Qt events between checks, so the process's own work goes on while it waits. It doesn't
// tell a timeout from success: callers look at the state again.
void waitFor(const std::function<bool()>& until, int ms) {
  QDeadlineTimer deadline(ms);
  while (!until() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

}  // namespace

PrivateCupsd::PrivateCupsd(const std::vector<CupsQueue>& queues) {
  // cupsd_ stays null here, which running() and the destructor take as never started.
  if (!QFile::exists("/usr/sbin/cupsd") || !folder_.isValid()) return;
  const QString d = folder_.path();
  // QTemporaryDir makes its folder for the owner alone. Mode 0755 lets the other users that cupsd
  // runs its helpers as pass through it.
  QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  for (const char* sub : {"bin/backend", "spool", "tmp", "cache", "state", "out"}) QDir(d).mkpath(sub);
  // ServerBin is this folder's bin, so that the capture backend is found there; the system's own
  // helpers have to be linked in beside it.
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
  // No operation asks for a login, which is what lets removeQueue delete a printer without a
  // password.
  writeText(d + "/cupsd.conf", "Listen " + d + "/cups.sock\nLogLevel info\nDefaultPolicy default\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  writeText(d + "/cups-files.conf", "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                                        "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nServerBin " + d +
                                        "/bin\nDataDir /usr/share/cups\nAccessLog " + d + "/access_log\nErrorLog " +
                                        d + "/error_log\nPageLog " + d + "/page_log\n");
  QString printers;
  for (const CupsQueue& queue : queues) {
    // The backend strips "capture:" from the URI and uses the rest as its folder: queue "kitchen"
    // writes to out-kitchen, the name captured() builds too.
    printers += "<Printer " + queue.name + ">\nInfo " + queue.description + "\nDeviceURI capture:" + d + "/out-" +
                queue.name + "\nState Idle\nAccepting " + (queue.accepting ? "Yes" : "No") + "\n</Printer>\n";
  }
  writeText(d + "/printers.conf", printers);
  cupsd_ = std::make_unique<QProcess>();
  // With -f cupsd stays in the foreground, so the QProcess is the daemon itself and its state and
  // signals apply to it.
  cupsd_->start("/usr/sbin/cupsd", {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
  if (!cupsd_->waitForStarted(5000)) return;
  // A started process isn't listening yet; the socket's file shows that it has got that far.
  waitFor([&] { return QFile::exists(d + "/cups.sock"); }, 5000);
  qputenv("CUPS_SERVER", (d + "/cups.sock").toUtf8());
}

PrivateCupsd::~PrivateCupsd() {
  if (!cupsd_) return;
  cupsd_->terminate();  // this fixture's own cupsd, by its process
  // The second wait lets a killed process end before the QProcess and then the folder are
  // destroyed.
  if (!cupsd_->waitForFinished(5000)) cupsd_->kill();
  cupsd_->waitForFinished(5000);
}

bool PrivateCupsd::running() const {
  return cupsd_ && cupsd_->state() == QProcess::Running && QFile::exists(folder_.filePath("cups.sock"));
}

std::vector<std::pair<QString, QByteArray>> PrivateCupsd::captured(const QString& queue, int count) {
  QDir out(folder_.filePath("out-" + queue));
  // The backend renames .part to .bin last, after writing the title, so a .bin means that both
  // files are complete. After 15 seconds the jobs found so far are returned, even if fewer than
  // count.
  waitFor([&] { return static_cast<int>(out.entryList({"*.bin"}).size()) >= count; }, 15000);
  std::vector<std::pair<QString, QByteArray>> jobs;
  QStringList bins = out.entryList({"*.bin"}, QDir::Files);
  // Files are named by job number and compared as numbers: as text, "10.bin" would come before
  // "9.bin".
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

bool PrivateCupsd::removeQueue(const QString& name) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   name.toUtf8().constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  // cupsDoRequest frees the request itself, so the answer alone is deleted here.
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

}  // namespace quorvel::testing
