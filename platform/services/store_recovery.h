#pragma once
// Reading a progress store file before it is opened for writing, and keeping a damaged one.
//
// SQLite changes a store as soon as it opens it for writing: it replays the -wal into the main
// file when it closes, deletes a -wal that sits beside an empty main file and rebuilds the
// -shm. So a store is first read without any byte of it, its -wal or its -shm changing; only a
// store that reads and takes a write is opened for writing, and any other file is moved aside
// exactly as it was.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/store_values.h"

namespace StoreRecovery {

// The file of `store` with SQLite's suffix ("-wal", "-shm") appended.
std::filesystem::path Companion(const std::filesystem::path& store, const char* suffix);

struct Reading {
  enum class Verdict {
    kReadable,  // `values` holds the store's content
    kDamaged    // SQLite cannot read it or the store cannot write it, whatever the reason (not a
                // store, a damaged page or header, a table the store cannot write, rows that
                // are not keys with 32-bit values, no permission to read it)
  };
  Verdict verdict = Verdict::kDamaged;
  StoreValues values;
  std::string error;
  // The -wal held frames: the store has not been closed cleanly since its last writes.
  bool liveLog = false;
  // The disk had no room for what reading needed: the verdict says nothing of the file.
  bool noRoom = false;
};

// Reads the store of a game that holds its lock (no other writer), changing no byte of the
// file, its -wal or its -shm. It reads a copy of the file and its -wal made beside them, and
// opens that copy as the store's writing connection does and writes to it: a file the store
// could read but never write counts as damaged. When no copy can be made (a folder that
// takes no file), it reads the main file alone if the -wal is empty, and through SQLite's
// locking otherwise. A missing file reads as an empty store.
Reading ReadUntouched(const std::filesystem::path& store);

// Reads a store that another game may be writing, through SQLite's locking, without writing.
Reading ReadShared(const std::filesystem::path& store);

// True when the main file is missing or empty while its -wal holds bytes: opened as it is,
// SQLite would delete that -wal and the progress in it.
bool IsOrphanLog(const std::filesystem::path& store);

struct Kept {
  std::filesystem::path main;                // the new name of the main file
  std::vector<std::filesystem::path> files;  // every file moved, main file first
  std::string error;                         // empty when the files were moved
};

// Moves the main file and its -wal, -shm and -journal aside under a name that no earlier kept
// store has, each file as it is.
Kept KeepAside(const std::filesystem::path& store);

// The names of `kept` for a message: "a, b and c".
std::string Names(const Kept& kept);

}  // namespace StoreRecovery
