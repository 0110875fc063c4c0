#pragma once
// The persistent settings store: named integers and floats that outlive the
// process (coins, record distance, upgrade levels ...).
//
// Reads and writes go to memory and return at once; the store owns
// persistence. A background writer thread gathers the writes of a burst and
// replaces the save file atomically, so the frame loop never waits for the
// disk and a crash or a full disk never costs the previous save.
//
// Values
//   Every key holds an int, a float, or both: ints and floats live in two
//   separate maps. A key written with setInt() and read with getFloat() reads
//   0.0f (and the other way round); setInt("k") and setFloat("k") are two
//   independent values that are both saved. An absent key reads 0 / 0.0f. Keys
//   are UTF-8 text; bytes that are not valid UTF-8 are replaced by U+FFFD in the
//   file, so such a key reads back under its replaced spelling.
//
// When values reach the disk
//   A write marks the store dirty. The writer saves once no write has come for
//   Options::gatherDelay, and at the latest Options::maxGatherDelay after the
//   first unsaved write, so a value written every frame for a second costs
//   about five file replacements, and anything written is on a healthy disk
//   within about 250 ms with the defaults. flush() saves at once and waits for
//   it; the program calls it at scene changes, on focus loss and at exit
//   (SIGINT and SIGTERM are turned into a normal exit by the program, because
//   flush() is not async-signal-safe). The destructor flushes too.
//
// Save file: DIR/settings.json, UTF-8 JSON, for example
//   {
//     "format": "runfire-settings",
//     "version": 1,
//     "ints": {
//       "bulletNivel": 2
//     },
//     "floats": {
//       "Coins": 1500,
//       "forca": 800
//     },
//     "checksum": "53ef7318951bc5bd"
//   }
//   - "ints": each value a JSON integer in the range of a 32-bit int.
//   - "floats": each finite value a JSON number written in the shortest form
//     that reads back to the same float bit for bit (1500, 0.1, 1e-30, -0.0);
//     a non-finite value (infinity, NaN) is a string holding the IEEE-754 bit
//     pattern as "0x" and 8 lowercase hex digits ("0x7f800000" is +infinity).
//     Readers accept any JSON number that fits a float, and any such string.
//   - "checksum": 16 lowercase hex digits of the 64-bit FNV-1a hash (offset
//     0xcbf29ce484222325, prime 0x100000001b3) of the canonical text
//       {"ints":{"k1":v1,"k2":v2},"floats":{"k3":v3}}
//     with no whitespace, keys in byte order as JSON strings (only '"', '\\'
//     and control characters escaped), values written as above. The checksum
//     is over the values, so re-indenting the file keeps it valid; changing a
//     value without updating the checksum makes the file unreadable.
//   - Keys are in byte order; the file has no trailing newline, so a file cut
//     short anywhere is not a JSON document. Unknown top-level fields are
//     ignored. Backing the file up is copying it; restoring is copying it back
//     while the game is not running.
//
// How a save is written
//   DIR is created if missing. The text goes to DIR/settings.json.tmp (a new
//   file each time), which is fsynced, closed and renamed over settings.json;
//   then DIR itself is fsynced. If any step fails the previous settings.json is
//   untouched (or, when only the folder fsync failed, already replaced by the
//   complete new file), the values stay in memory and the whole sequence runs
//   again from a new temp file at the next save: a write after the failure, a
//   flush(), or Options::retryDelay later. A failed fsync is never retried on
//   the same file. The first failure of a run of failures reports one line;
//   the first success after it reports one line.
//
// Loading (in the constructor)
//   A missing settings.json gives an empty store, silently. A read that fails
//   for a reason that says nothing about the file (EIO, EACCES, EPERM, EMFILE,
//   ENFILE, ENOMEM, EAGAIN, EINTR, EBUSY ...) leaves the file where it is and
//   reports one line; the store then starts empty and never saves in this
//   process (flush() returns false), so a good save is never replaced by
//   defaults. A file that cannot be read for any other reason (a folder, over
//   the size limit) or is not a valid save (empty, cut short, damaged bits, wrong
//   types, wrong checksum, another format or version) is renamed to
//   settings.json.broken-YYYYMMDD-HHMMSS (local time; "-2", "-3" ... appended
//   if that name is taken), reported in one line, and the store starts empty.
//   If it cannot be renamed, the line says so and the next save replaces it.
//   Any sequence of bytes is handled; files over 1 MiB count as unreadable.
//
// Threads
//   All public functions may be called from any thread. The report callback
//   and the file operations run on the writer thread as well as in the
//   constructor, so they must be thread-safe.
//
// Without a writer thread (Options::writerThread false; the default where
//   the toolchain has no threads, a single-threaded browser build) every
//   save runs on the caller's thread: flush() and the destructor save as
//   above, and the gathered saves happen in saveIfDue(), which the owner
//   calls once a frame; the delays, retries and messages are the same.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Toolchain.h"

namespace rf {

class SettingsStore {
 public:
  // The file system calls the store makes, so tests can simulate a full disk,
  // an I/O error or a failed fsync. Every function returns 0 on success or an
  // errno value. A handle is an open file of this interface.
  class FileOps {
   public:
    virtual ~FileOps() = default;
    // Creates dir and its parents; 0 if it already exists.
    virtual int createDirectories(const std::filesystem::path& dir) = 0;
    // Reads a whole regular file. ENOENT when it does not exist, EFBIG when it
    // is larger than maxBytes.
    virtual int readFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& contents) = 0;
    // Creates the file, or truncates it, for writing.
    virtual int openForWriting(const std::filesystem::path& file, int& handle) = 0;
    // Writes all bytes (a partial write is a failure).
    virtual int writeAll(int handle, std::string_view bytes) = 0;
    virtual int syncFile(int handle) = 0;
    virtual int closeFile(int handle) = 0;
    // Renames, replacing an existing `to` atomically.
    virtual int renameFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual int syncDirectory(const std::filesystem::path& dir) = 0;
    virtual int removeFile(const std::filesystem::path& file) = 0;
    // True if anything exists under that name.
    virtual bool exists(const std::filesystem::path& file) = 0;
  };

  // The real file system (POSIX calls). Process-wide, lives forever.
  static FileOps& posixFileOps();

  struct Options {
    // The data folder. Empty: a memory-only store that never touches the disk
    // and has no writer thread.
    std::filesystem::path dir;
    // Quiet time after the last write before the writer saves.
    std::chrono::milliseconds gatherDelay{100};
    // Longest time the first unsaved write waits before its save starts, even
    // while writes keep coming.
    std::chrono::milliseconds maxGatherDelay{200};
    // After a failed save with no new write and no flush(), try again after this.
    std::chrono::milliseconds retryDelay{1000};
    // One-line messages for the player (a failed save, a broken file set
    // aside). Empty: the line is printed to stderr.
    std::function<void(std::string_view)> report;
    // Null: posixFileOps(). Must outlive the store.
    FileOps* fileOps = nullptr;
    // Saves on a thread of the store's own; false: on the caller's (see Threads).
    bool writerThread = kHasThreads;
  };

  enum class ValueType { Int, Float };

  struct Entry {
    std::string key;
    ValueType type = ValueType::Int;
    int intValue = 0;         // when type is Int
    float floatValue = 0.0f;  // when type is Float
  };

  // A memory-only store.
  SettingsStore();
  // Loads DIR/settings.json (see Loading above) and starts the writer thread.
  explicit SettingsStore(Options options);
  // Saves what is unsaved, waits for it and stops the writer.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Absent keys read 0, and so does a float that is not finite (infinity,
  // NaN), whether it was set or loaded: such a value is kept and saved as it
  // is, but every reader sees it as absent. No allocation, no disk access.
  int getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  // Writing the value a key already holds changes nothing and causes no save.
  // No disk access; allocates only for a key not yet present.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  // Called on the writing thread for every setInt/setFloat, unchanged
  // values included, before the value is stored (tests watch the order of
  // the game's writes through it). An empty function removes it.
  void setWriteObserver(std::function<void(std::string_view key, ValueType type)> observer) {
    observer_ = std::move(observer);
  }

  // Every value that is set, sorted by key, an Int before a Float of the same
  // key. For reports; allocates.
  std::vector<Entry> entries() const;

  // Saves now and blocks until what was written before the call is on disk.
  // Returns false if that save failed (it was reported, and will be retried).
  // Returns at once when nothing is unsaved, and always true for a memory-only
  // store.
  bool flush();
  // Without a writer thread: runs the gathered save (or the retry) whose time
  // has come, on this thread; otherwise does nothing. Cheap when nothing is due.
  void saveIfDue();

  // True while some write is not yet on disk (always false for memory-only).
  bool hasUnsavedChanges() const;
  // Number of completed file replacements since construction.
  uint64_t diskWrites() const;
  // The data folder; empty for a memory-only store.
  const std::filesystem::path& dir() const { return options_.dir; }

 private:
  using Clock = std::chrono::steady_clock;
  using IntMap = std::map<std::string, int, std::less<>>;
  using FloatMap = std::map<std::string, float, std::less<>>;

  void load();
  void setAside(const std::string& reason);
  static bool isTransientReadError(int err);
  // Under mutex_: counts a change and schedules its save; true if the writer
  // must be woken.
  bool markChanged();
  void writerLoop();
  // One save pass under mutex_ (released while the file is written): saves
  // what is unsaved and answers the flush requests made until now.
  void savePass(std::unique_lock<std::mutex>& lock);
  bool save(const IntMap& ints, const FloatMap& floats);
  void report(const std::string& line);

  Options options_;
  FileOps* ops_ = nullptr;

  std::function<void(std::string_view, ValueType)> observer_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;       // the writer waits on it
  std::condition_variable flushDone_;  // flush() waits on it
  IntMap ints_;
  FloatMap floats_;
  uint64_t version_ = 0;       // bumped by every change
  uint64_t savedVersion_ = 0;  // the version last saved completely
  bool scheduled_ = false;     // a gathered save is due at the deadline
  Clock::time_point firstWrite_{};
  Clock::time_point lastWrite_{};
  bool retryDue_ = false;
  Clock::time_point retryAt_{};
  uint64_t flushRequests_ = 0;
  uint64_t flushesDone_ = 0;
  bool lastSaveOk_ = true;
  bool stop_ = false;
  uint64_t diskWrites_ = 0;
  // The save could not be read at start (I/O error, permissions, no file
  // handles): nothing is ever written over it by this store.
  bool readFailed_ = false;
  bool persistent_ = false;  // has a data folder: saves, by the writer thread or by the caller's

  // Writer thread only.
  bool failing_ = false;
  IntMap snapshotInts_;
  FloatMap snapshotFloats_;
  std::string text_;

  std::thread writer_;
};

// $XDG_DATA_HOME/runfire if that variable holds an absolute path, else
// $HOME/.local/share/runfire (HOME from the password database if unset).
// Empty if no home folder is known: a store on it is memory-only.
std::filesystem::path defaultDataDir();

// The store the game logic reads and writes. The program installs one at
// start; tests may install their own. With none installed (or after
// installSettings(nullptr)) it is a process-wide memory-only store. An
// installed store must stay alive until it is replaced or uninstalled.
SettingsStore& settings();
void installSettings(SettingsStore* store);

}  // namespace rf
