#pragma once

// Documents and application support folders of a test's own, in a temporary folder removed at the
// end, and process states over them: nothing a test runs writes into the real home folder.

#include "core/errors/error_types.h"
#include "core/platform/app_environment.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::testing {

class TemporaryFolders {
 public:
  TemporaryFolders() {
    if (!base_.isValid())
      throw FileSystemException("Could not create a temporary folder: " + base_.errorString().toStdString());
    const QDir base(base_.path());
    const QString documents = base.filePath(QStringLiteral("Documents"));
    const QString support = base.filePath(QStringLiteral("Application Support"));
    QDir().mkpath(documents);
    QDir().mkpath(support);
    roots_ = FolderRoots(documents, support);
  }
  TemporaryFolders(const TemporaryFolders&) = delete;
  TemporaryFolders& operator=(const TemporaryFolders&) = delete;

  const FolderRoots& roots() const { return roots_; }
  QString documents() const { return roots_.documents(); }
  QString applicationSupport() const { return roots_.applicationSupport(); }

  // A fresh process state over these folders, as in a process not yet started.
  std::shared_ptr<ProcessState> state() const {
    auto state = std::make_shared<ProcessState>();
    state->part<FolderRoots>() = roots_;
    return state;
  }
  // The same, running in production as the start sequence leaves it.
  std::shared_ptr<ProcessState> startedState() const {
    auto started = state();
    started->part<RunningEnvironment>().enter(AppEnvironment::prod);
    return started;
  }

 private:
  QTemporaryDir base_;
  FolderRoots roots_;
};

}  // namespace quorvel::testing
