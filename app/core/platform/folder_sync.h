#pragma once

#include <QString>

namespace quorvel {

// A file created in a folder, renamed into or out of it, or a folder made in it, is written to
// the disk with the folder's own list of names: until that list is flushed a power cut may undo
// the change, even after the file's bytes were flushed. These flush it where a later
// acknowledgement (a sale taken, "a copy was saved") depends on the change. Failures throw
// FileSystemException with the system's reason.

// Flushes the folder's list of names.
void syncFolder(const QString& folder);

// Creates the folder with its missing parents, each new folder flushed into its parent.
void createFolderSynced(const QString& folder);

}  // namespace quorvel
