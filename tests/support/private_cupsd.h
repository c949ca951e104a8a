#pragma once

// A private cupsd in a temporary folder, reached through a Unix socket there (CUPS_SERVER points
// the whole process at it): raw queues whose capture backend keeps each job's bytes and title.
// Started by the constructor and stopped, by its own process, with the object.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace quorvel::testing {

struct CupsQueue {
  QString name;         // the queue's name, what jobs are sent to
  QString description;  // what the system shows people
  bool accepting = true;
};

class PrivateCupsd {
 public:
  explicit PrivateCupsd(const std::vector<CupsQueue>& queues);
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // False when cups-daemon is missing or cupsd did not come up.
  bool running() const;
  // The jobs captured on `queue` so far, (title, bytes) in job order, once `count` have arrived;
  // they are taken away.
  std::vector<std::pair<QString, QByteArray>> captured(const QString& queue, int count);
  // Deletes the queue as an administrator would.
  bool removeQueue(const QString& name);

 private:
  QTemporaryDir folder_;
  std::unique_ptr<QProcess> cupsd_;
};

}  // namespace quorvel::testing
