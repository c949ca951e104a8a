#pragma once

#include <string>

namespace quorvel {

class LedgerDatabase;

// Training mode is on while the latest training switch event of the restaurant's real sales file
// says so; off when there is none. The sales repository offers these on its own file.
bool readTrainingMode(LedgerDatabase& database);

// Records a switch to `on` unless the file already says so, reading and appending in one
// transaction, so two tills or two taps never record the same switch twice in a row.
void recordTrainingSwitch(LedgerDatabase& database, const std::string& deviceId, bool on, const std::string& uid);

}  // namespace quorvel
