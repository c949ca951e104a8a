#pragma once

#include <QString>

#include <functional>

namespace quorvel {

class SqliteDatabase;

// The whole recorded history of a sales file, read back before the file is written into: every
// event recomputed from its fields and chained to the one before it, from the genesis event to
// the newest, and every row that keeps a sealed copy of an event's payload (an order's body, a
// paid bill's body) still equal to it. A file that fails is damaged: throws
// DamagedLedgerFileException, its cause saying which event or row (never their contents).
//
// `connection` reads the file at `path`. `alongside` is another check of the same file that needs
// a connection of its own (SQLite's integrity check): on a large file it runs beside the history,
// which is read in spans side by side, each over its own read-only connection; on a small one
// everything runs in turn on this thread. Of several failures, that of `alongside` is thrown.
void checkLedgerHistory(SqliteDatabase& connection, const QString& path,
                        const std::function<void(SqliteDatabase&)>& alongside);

}  // namespace quorvel
