#pragma once

#include <QString>

namespace quorvel {

class FolderRoots;

// Folders whose paths name the person using the till (C:\Users\<name>\...). They are replaced by
// fixed markers before any pattern runs, so a user name with a space in it cannot survive as the
// part of a path that a pattern stops short of. The two known roots go first, then the home
// folder that holds any other path of the person's.
struct ScrubFolders {
  QString applicationSupport;  // becomes "<app-support>"
  QString documents;           // becomes "<documents>"
  QString home;                // becomes "<home>"
};

// Replaces personal and free-text fields, e-mail addresses, money fields and amounts, ids in
// cloud document paths, sales-file paths, phone numbers, SQL parameters, the quoted source of
// format errors and credentials by fixed markers. Pure; the patterns are compiled once.
// Scrubbing a scrubbed text changes nothing.
QString scrubForCrashReport(const QString& text, const ScrubFolders& folders);

// The same with the app's own Documents and application support folders and the home folder.
QString scrubForCrashReport(const QString& text, const FolderRoots& roots);

}  // namespace quorvel
