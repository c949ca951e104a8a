#pragma once

// A power cut on a file system that does not keep folder changes in order: a folder made or a
// file renamed is durable only once its folder (for a rename, both folders) was flushed after
// it. In a child process, every mkdir, rename, fsync and fdatasync of the program below a root
// is written to a journal (this file's definitions stand in for the C library's own, as a
// preloaded library's would, and call them); after the child ends, killed or not, cutPower undoes
// on the disk what no later flush made durable, newest first.

#include <QString>

namespace quorvel::testing {

// From now on, in this process, records the changes below `root` into the file `journal`; with
// `killAfter` above 0 the process kills itself (SIGKILL) right after that many folders made or
// files renamed, before it can flush anything more.
void recordFolderChanges(const QString& root, const QString& journal, long killAfter = 0);

// Undoes the changes of the journal that were not made durable: a folder that was not flushed
// into its parent disappears with all it holds; a rename whose new folder was not flushed goes
// back (or, when the old folder was flushed and the new one was not, the file is lost); a rename
// whose new folder was flushed but whose old one was not leaves the file under both names.
void cutPower(const QString& journal);

}  // namespace quorvel::testing
