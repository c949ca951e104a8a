/*
 * Builds the server side of a load run out of child processes, all working from one temporary
 * folder that holds the certificate, the configurations and the signing key. The constructor works
 * in a fixed order, because each step feeds the next: certificate and database schema, then the
 * instances one at a time, then the balancer, whose configuration needs the ports the instances
 * reported. Killing and restarting keep an instance's slot and port, so addresses handed out
 * earlier stay good. Child output is drained through Qt signals, so the owning thread has to keep
 * running its event loop.
 */
#include "load_cluster.h"

#include "server/test_certificate.h"
#include "support/private_postgres.h"

#include "core/data/remote/wire_codec.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace quorvel::load {
namespace {

// Limits each wait separately: the first instance may take this long for --init-db and as long
// again until it listens.
constexpr int kWaitMs = 30'000;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("couldn't write " + path.toStdString());
}

// The probe closes on return, which frees the port for the caller to bind.
quint16 freePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port on 127.0.0.1");
  return probe.serverPort();
}

// A process whose /proc entries can't be opened counts as zero rather than as an error.
ProcessUsage usageOf(qint64 pid) {
  ProcessUsage usage;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.open(QIODevice::ReadOnly)) {
    // The command name may itself hold spaces or parentheses, so the split starts after the last
    // ')'. With utime 250 and stime 150 at 100 ticks a second, the result is 4 seconds.
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12)
      usage.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
  }
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  // VmRSS is given in kB, so 51200 becomes 50 MiB.
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) usage.rssMiB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return usage;
}

}  // namespace

LoadCluster::LoadCluster(const LoadPlan& plan) : plan_(plan) {
  auto* postgres = testing::PrivatePostgres::shared();
  if (!postgres) throw std::runtime_error("PostgreSQL cannot run here: " + testing::PrivatePostgres::why());
  if (!folder_.isValid()) throw std::runtime_error("no temporary folder");
  const auto authority = cloudserver::makeTestCertificate(folder_.path());
  if (!authority) throw std::runtime_error("openssl is missing or could not make a certificate");
  authority_ = *authority;
  database_ = postgres->freshSchema();
  // Sized once, before any start: startInstance works out an instance's log number from its
  // position in this vector.
  instances_.resize(std::size_t(std::max(1, plan.instances)));
  // Port 0 lets the system choose. Each start returns only once its instance listens, so all of
  // them can reuse config-0.json in turn.
  for (auto& instance : instances_) startInstance(instance, 0);
  if (plan.balancer) startBalancer();
}

LoadCluster::~LoadCluster() {
  if (balancer_) {
    balancer_->kill();
    balancer_->waitForFinished(kWaitMs);
  }
  for (auto& instance : instances_)
    if (instance.process) {
      instance.process->kill();
      instance.process->waitForFinished(kWaitMs);
    }
}

QString LoadCluster::signingKeyFile() const { return folder_.filePath(QStringLiteral("signing.key")); }

// Starts one process and returns once it has logged its listening port; throws if it exits first
// or stays silent too long. Port 0 is for a first start, a known port for a restart.
void LoadCluster::startInstance(Instance& instance, quint16 port) {
  cloudserver::Json config{{"database", database_},
                           {"listen", {{"address", "127.0.0.1"}, {"port", port}}},
                           {"tls", {{"certificate", "cert.pem"}, {"key", "key.pem"}}},
                           {"signingKeyFile", "signing.key"}};
  // Behind the balancer each connection begins with a PROXY header naming the device, as the
  // README says to set up. Every device dials from 127.0.0.1 all the same, as a restaurant's
  // tills behind one address do: the default limits must let them in together.
  if (plan_.balancer) config["proxyProtocolFrom"] = cloudserver::Json::array({"127.0.0.1"});
  const QString file = folder_.filePath(QStringLiteral("config-%1.json").arg(port));
  writeFile(file, QByteArray::fromStdString(config.dump(2)));
  // The key file doubles as the sign that --init-db has run: the first instance creates it, while
  // later ones and restarts skip this step and share schema and key.
  if (!QFile::exists(signingKeyFile())) {
    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(plan_.cloudProgram, {QStringLiteral("--config"), file, QStringLiteral("--init-db")});
    if (!init.waitForFinished(kWaitMs) || init.exitCode() != 0)
      throw std::runtime_error("quorvel-cloud --init-db failed: " + init.readAll().toStdString());
  }
  instance.process = std::make_unique<QProcess>();
  instance.process->setProcessChannelMode(QProcess::MergedChannels);
  instance.process->start(plan_.cloudProgram, {QStringLiteral("--config"), file});
  static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
  QByteArray said;
  quint16 found = 0;
  (void)QTest::qWaitFor(
      [&] {
        // Output can arrive in pieces, so it is gathered and the whole text searched each time; it
        // also goes into the error message.
        said += instance.process->readAll();
        const auto match = listening.match(QString::fromUtf8(said));
        if (match.hasMatch()) found = quint16(match.captured(1).toUInt());
        return found != 0 || instance.process->state() == QProcess::NotRunning;
      },
      kWaitMs);
  if (found == 0) throw std::runtime_error("quorvel-cloud did not start: " + said.toStdString());
  // Its log is read on so the pipe never fills, and kept when the plan asks for it.
  std::shared_ptr<QFile> log;
  if (!plan_.logFolder.isEmpty()) {
    // Counts from 1: the first slot writes instance-1.log. Append mode lets a restarted instance
    // continue the same file.
    const auto index = std::size_t(&instance - instances_.data()) + 1;
    log = std::make_shared<QFile>(QStringLiteral("%1/instance-%2.log").arg(plan_.logFolder).arg(index));
    if (!log->open(QIODevice::WriteOnly | QIODevice::Append))
      throw std::runtime_error("couldn't write " + log->fileName().toStdString());
    log->write(said);
    log->flush();
  }
  // The process is also the context object, so the connection ends with it and the captured raw
  // pointer can't outlive it. The lambda's share of the log keeps the file open until then.
  QObject::connect(instance.process.get(), &QProcess::readyRead, instance.process.get(),
                   [process = instance.process.get(), log] {
                     const QByteArray bytes = process->readAll();
                     if (log) {
                       log->write(bytes);
                       log->flush();
                     }
                   });
  instance.port = found;
}

void LoadCluster::startBalancer() {
  // The README's configuration (server/haproxy.cfg), with this run's addresses.
  QFile documented(QStringLiteral(QUORVEL_HAPROXY_CONFIG));
  if (!documented.open(QIODevice::ReadOnly)) throw std::runtime_error("couldn't read server/haproxy.cfg");
  balancerPort_ = freePort();
  QByteArray config;
  bool serversWritten = false;
  for (const QByteArray& line : documented.readAll().split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith("bind ")) {
      config += "    bind 127.0.0.1:" + QByteArray::number(balancerPort_) + "\n";
    } else if (trimmed.startsWith("server ")) {
      // The first "server" line is replaced by one line per instance and later ones are dropped,
      // however many the documented file has.
      if (std::exchange(serversWritten, true)) continue;
      for (std::size_t i = 0; i < instances_.size(); ++i)
        config += "    server cloud" + QByteArray::number(qulonglong(i + 1)) + " 127.0.0.1:" +
                  QByteArray::number(instances_[i].port) + "\n";
    } else {
      config += line + "\n";
    }
  }
  const QString file = folder_.filePath(QStringLiteral("haproxy.cfg"));
  writeFile(file, config);
  balancer_ = std::make_unique<QProcess>();
  balancer_->setProcessChannelMode(QProcess::MergedChannels);
  QObject::connect(balancer_.get(), &QProcess::readyRead, balancer_.get(),
                   [process = balancer_.get()] { process->readAll(); });
  // -db keeps HAProxy in the foreground, so the QProcess stays tied to the running balancer and
  // can kill it.
  balancer_->start(plan_.haproxyProgram, {QStringLiteral("-f"), file, QStringLiteral("-db")});
  if (!balancer_->waitForStarted(kWaitMs)) throw std::runtime_error("HAProxy did not start");
  // Up once it has seen each instance healthy (two checks a second apart).
  QTest::qWait(2500);
  if (balancer_->state() == QProcess::NotRunning) throw std::runtime_error("HAProxy stopped at once");
}

// Without a balancer, device 5 of a run with 3 instances dials the one at index 2.
QUrl LoadCluster::addressFor(int device) const {
  const quint16 port = balancer_ ? balancerPort_ : instances_[std::size_t(device) % instances_.size()].port;
  return QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port));
}

// Does nothing if the instance is already down; an index out of range throws. The slot keeps its
// port for restart().
void LoadCluster::kill(int instance) {
  auto& process = instances_.at(std::size_t(instance)).process;
  if (!process) return;
  ::kill(pid_t(process->processId()), SIGKILL);
  process->waitForFinished(kWaitMs);
  process.reset();
}

void LoadCluster::restart(int instance) {
  auto& slot = instances_.at(std::size_t(instance));
  startInstance(slot, slot.port);
}

// A killed instance takes its CPU time out of the sum and its successor starts from zero, so the
// total can drop between two readings.
ProcessUsage LoadCluster::usage() const {
  ProcessUsage total;
  for (const auto& instance : instances_)
    if (instance.process && instance.process->state() == QProcess::Running) {
      const auto one = usageOf(instance.process->processId());
      total.cpuSeconds += one.cpuSeconds;
      total.rssMiB += one.rssMiB;
    }
  return total;
}

}  // namespace quorvel::load
