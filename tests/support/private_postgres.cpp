/*
 * Brings up one PostgreSQL server for the process through the shell, with initdb and pg_ctl, and
 * hands out connection strings to it. shared() makes a single attempt at start(); a step that
 * fails leaves its message in reason() and no instance behind. The folder holds the data, the logs
 * and the socket, so it has to outlive the connections. Tests keep apart by each taking a schema
 * from freshSchema().
 */
#include "support/private_postgres.h"

#include "core/data/postgres/postgres_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace quorvel::testing {
namespace {

// Kept outside the object, because a server that failed to start is destroyed before anyone calls
// why().
std::string& reason() {
  static std::string text;
  return text;
}

// Makes one shell word of any text. A single quote closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The folder of initdb and pg_ctl: Debian keeps them off the PATH.
std::string findPostgresBin() {
  QStringList candidates;
  const QDir versions(QStringLiteral("/usr/lib/postgresql"));
  // Reversed name order tries 16 before 15.
  for (const QString& version : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
    candidates << versions.filePath(version + QStringLiteral("/bin"));
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
  // initdb on the PATH may be a symbolic link; the canonical path leads to the real folder, where
  // pg_ctl is expected beside it.
  if (!onPath.isEmpty()) candidates << QFileInfo(onPath).canonicalPath();
  for (const QString& folder : candidates)
    if (QFileInfo::exists(folder + QStringLiteral("/initdb")) && QFileInfo::exists(folder + QStringLiteral("/pg_ctl")))
      return folder.toStdString();
  return {};
}

// As a static it is destroyed when the program exits, and that runs the destructor which stops the
// server.
std::unique_ptr<PrivatePostgres>& instance() {
  static std::unique_ptr<PrivatePostgres> server;
  return server;
}

}  // namespace

const std::string& PrivatePostgres::why() { return reason(); }

PrivatePostgres* PrivatePostgres::shared() {
  static bool tried = false;
  if (!tried) {
    // Set before the attempt, so a failed start isn't repeated for each test that asks.
    tried = true;
    std::unique_ptr<PrivatePostgres> server(new PrivatePostgres());
    if (server->start()) instance() = std::move(server);
  }
  return instance().get();
}

bool PrivatePostgres::start() {
  bin_ = findPostgresBin();
  if (bin_.empty()) {
    reason() = "PostgreSQL's initdb and pg_ctl are not installed (apt-get install postgresql)";
    return false;
  }
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/quorvel-pg-XXXXXX";
  if (!mkdtemp(pattern)) {
    reason() = "couldn't make a temporary folder for PostgreSQL";
    return false;
  }
  folder_ = pattern;
  // mkdtemp's folder is open to its owner alone, so under root it has to be handed to postgres
  // before initdb runs as that user. For other users asUser_ stays empty and the commands run
  // directly.
  if (geteuid() == 0) {
    const passwd* user = getpwnam("postgres");
    if (!user) {
      reason() = "running as root and there is no postgres user to run PostgreSQL as";
      return false;
    }
    if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      reason() = "couldn't give the temporary folder to the postgres user";
      return false;
    }
    asUser_ = "runuser -u postgres -- ";
  }
  const std::string data = folder_ + "/data";
  const std::string init = asUser_ + quoted(bin_ + "/initdb") + " -D " + quoted(data) +
                           " -A trust -U postgres -E UTF8 --locale=C --no-sync > " + quoted(folder_ + "/initdb.log") +
                           " 2>&1";
  if (std::system(init.c_str()) != 0) {
    reason() = "initdb failed; see " + folder_ + "/initdb.log";
    return false;
  }
  // With -w pg_ctl returns once the server is ready, so success means that connections can be
  // made. The -o text is quoted as a whole to reach pg_ctl as one argument; in it the empty
  // listen_addresses turns TCP off.
  const std::string run = asUser_ + quoted(bin_ + "/pg_ctl") + " -D " + quoted(data) + " -l " +
                          quoted(folder_ + "/server.log") + " -w -o " +
                          quoted("-k " + folder_ + " -c listen_addresses= -c fsync=off -c max_connections=300") +
                          " start > /dev/null 2>&1";
  if (std::system(run.c_str()) != 0) {
    reason() = "PostgreSQL did not start; see " + folder_ + "/server.log";
    return false;
  }
  return true;
}

// An immediate stop skips the shutdown checkpoint, so the next start goes through crash recovery.
// Open connections break, but folder and socket stay the same and earlier connection strings still
// work.
void PrivatePostgres::crashAndRestart() {
  const std::string data = folder_ + "/data";
  const std::string stop = asUser_ + quoted(bin_ + "/pg_ctl") + " -D " + quoted(data) + " -m immediate stop > /dev/null 2>&1";
  std::system(stop.c_str());
  const std::string run = asUser_ + quoted(bin_ + "/pg_ctl") + " -D " + quoted(data) + " -l " +
                          quoted(folder_ + "/server.log") + " -w -o " +
                          quoted("-k " + folder_ + " -c listen_addresses= -c fsync=off -c max_connections=300") +
                          " start > /dev/null 2>&1";
  std::system(run.c_str());
}

PrivatePostgres::~PrivatePostgres() {
  const std::string stop = asUser_ + quoted(bin_ + "/pg_ctl") + " -D " + quoted(folder_ + "/data") +
                           " -m immediate stop > /dev/null 2>&1";
  // The server must be down before its folder is removed. The error code keeps remove_all from
  // throwing out of a destructor.
  std::system(stop.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string PrivatePostgres::connection() const {
  // libpq takes a host that begins with a slash as the folder of a Unix socket.
  return "host=" + folder_ + " user=postgres dbname=postgres";
}

std::string PrivatePostgres::freshSchema() {
  // Process 4711 gets test_4711_1, then test_4711_2. The search_path in the returned string makes
  // unqualified table names land in that schema.
  const std::string schema = "test_" + std::to_string(getpid()) + "_" + std::to_string(++nextSchema_);
  cloud::PostgresConnection::open(connection())->execScript("CREATE SCHEMA " + schema);
  return connection() + " options='-csearch_path=" + schema + "'";
}

}  // namespace quorvel::testing
