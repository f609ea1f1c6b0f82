/*
 * Puts a wrapper around SQLite's default VFS and makes it the default, so that connections opened
 * afterwards pass through it to the real files. On the way it counts syncs and sleeps per thread,
 * keeps each named file's bytes as of its last successful sync, and can refuse writes as if the
 * disk were full. The records are globals behind one mutex, shared by all instances and cleared by
 * the constructor. Connections must be closed before the object goes, since they use the VFS
 * structure inside it.
 */
#include "tests/platform/services/sync_tracking_vfs.h"

#include <map>
#include <mutex>
#include <thread>

namespace {

// The checkpointer's thread syncs while the test's thread reads.
std::mutex gMutex;
std::map<std::thread::id, int> gSyncs;
std::map<std::thread::id, int> gSleeps;
// Keyed by the name SQLite passed to Open; a later sync of the same name replaces the bytes.
std::map<std::string, std::string> gSynced;
std::string gFullFor;  // empty: no file is on a full disk

// A file of the tracking system: the real file's state follows it in the same allocation.
struct File {
  // Must stay first: SQLite hands out a pointer to this member, and the functions below cast it
  // back to File.
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // SQLite keeps it valid until the file closes; null for temporary files
};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
  return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  const char* name = reinterpret_cast<File*>(f)->name;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Any part of the name counts: ".check" matches "a.check-wal" as well as "a.check". A refused
    // write leaves the real file untouched.
    if (name && !gFullFor.empty() && std::string(name).find(gFullFor) != std::string::npos)
      return SQLITE_FULL;
  }
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Counted before the real sync, so a failed one counts too.
    ++gSyncs[std::this_thread::get_id()];
  }
  const int rc = Real(f)->pMethods->xSync(Real(f), flags);
  const char* name = reinterpret_cast<File*>(f)->name;
  sqlite3_int64 size = 0;
  // From here on rc is the real sync's result: if reading the file back fails, SQLite still sees a
  // successful sync and the earlier recorded bytes stay.
  if (rc != SQLITE_OK || !name || Real(f)->pMethods->xFileSize(Real(f), &size) != SQLITE_OK)
    return rc;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0 &&
      Real(f)->pMethods->xRead(Real(f), bytes.data(), static_cast<int>(size), 0) != SQLITE_OK)
    return rc;
  // Taken only now, so that other threads are not held up by the file reads above.
  std::lock_guard<std::mutex> lock(gMutex);
  gSynced[name] = std::move(bytes);
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// Version 3 tells SQLite that the shared-memory and fetch methods are present, so the real file's
// table must have them too.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  File* f = reinterpret_cast<File*>(file);
  // The real state starts right behind this File, in the room the constructor adds to szOsFile.
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->name = name;
  const int rc = real->xOpen(real, name, f->real, flags, outFlags);
  // SQLite closes a file whose pMethods is set even when opening it failed, so this follows what
  // the real open left.
  f->base.pMethods = f->real->pMethods ? &kMethods : nullptr;
  return rc;
}
// The bytes recorded for a deleted file stay in gSynced.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xDelete(real, name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xAccess(real, name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xFullPathname(real, name, size, out);
}
// SQLite's built-in busy timeout waits through this call, so the count shows whether a thread had
// to wait for a lock.
int Sleep(sqlite3_vfs* vfs, int micros) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    ++gSleeps[std::this_thread::get_id()];
  }
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xSleep(real, micros);
}

}  // namespace

SyncTrackingVfs::SyncTrackingVfs() : real_(sqlite3_vfs_find(nullptr)) {
  // Starting from a copy keeps the real functions for everything not replaced below.
  vfs_ = *real_;
  vfs_.pNext = nullptr;
  vfs_.zName = "sync-tracking";
  // The wrappers find the real VFS here and pass it on as the argument, so its functions see their
  // own pAppData instead of this one.
  vfs_.pAppData = real_;
  // SQLite allocates this much per file: a File of 24 bytes and a real size of 120 would give 144.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  vfs_.xOpen = Open;
  vfs_.xDelete = Delete;
  vfs_.xAccess = Access;
  vfs_.xFullPathname = FullPathname;
  vfs_.xSleep = Sleep;
  sqlite3_vfs_register(&vfs_, 1);
  std::lock_guard<std::mutex> lock(gMutex);
  gSyncs.clear();
  gSleeps.clear();
  gSynced.clear();
  gFullFor.clear();
}

SyncTrackingVfs::~SyncTrackingVfs() {
  sqlite3_vfs_unregister(&vfs_);
  // Unregistering the default picks any other one: the real one is made the default again.
  sqlite3_vfs_register(real_, 1);
}

int SyncTrackingVfs::Syncs() const {
  std::lock_guard<std::mutex> lock(gMutex);
  int syncs = 0;
  for (const auto& [thread, count] : gSyncs) syncs += count;
  return syncs;
}

// A thread that has not synced since the last reset has no entry and reads as 0.
int SyncTrackingVfs::SyncsOnThisThread() const {
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = gSyncs.find(std::this_thread::get_id());
  return it == gSyncs.end() ? 0 : it->second;
}

int SyncTrackingVfs::SleepsOnThisThread() const {
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = gSleeps.find(std::this_thread::get_id());
  return it == gSleeps.end() ? 0 : it->second;
}

// Only the counts start over; the synced bytes and the full-disk setting stay.
void SyncTrackingVfs::Reset() {
  std::lock_guard<std::mutex> lock(gMutex);
  gSyncs.clear();
  gSleeps.clear();
}

// The path must be spelled as SQLite's full path name for the file. A file never synced and one
// synced while empty both give "".
std::string SyncTrackingVfs::SyncedBytes(const std::filesystem::path& file) const {
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = gSynced.find(file.string());
  return it == gSynced.end() ? std::string() : it->second;
}

// Takes effect from the next write, also for files already open; an empty part makes room again.
void SyncTrackingVfs::FillDiskFor(const std::string& part) {
  std::lock_guard<std::mutex> lock(gMutex);
  gFullFor = part;
}
