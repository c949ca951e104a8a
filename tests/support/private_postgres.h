#pragma once

// A PostgreSQL server of the test program's own: initdb into a temporary folder, reached only
// through a Unix socket there, stopped when the program ends. PostgreSQL refuses to run as
// root, so under root it runs as the "postgres" user the package creates.

#include <memory>
#include <string>

namespace quorvel::testing {

class PrivatePostgres {
 public:
  // The program's one server, started at first use; null when it cannot run here (see why()).
  static PrivatePostgres* shared();
  // Why the server cannot run (binaries missing, start failed); empty when it can.
  static const std::string& why();

  ~PrivatePostgres();
  // A connection string to a new, empty schema of the server's database.
  std::string freshSchema();
  // A connection string to the database (its public schema).
  std::string connection() const;
  // Stops the server at once, as a crash would, and starts it again.
  void crashAndRestart();

 private:
  PrivatePostgres() = default;
  bool start();
  std::string folder_;
  std::string bin_;
  std::string asUser_;
  int nextSchema_ = 0;
};

}  // namespace quorvel::testing
