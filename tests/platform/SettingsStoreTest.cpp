/*
 * Runs SettingsStore against folders under /tmp through FaultyFileOps, which forwards to the POSIX
 * operations, can make one step fail and records breaches of the save order. Most tests write
 * through one store and open another on the same folder, so the compared values come from the disk
 * and not from memory. Report lines are collected and counted, because a missing or repeated line
 * is a failure too. TearDown turns recorded breaches into failures, so each test of the fixture
 * also checks the order of writing, fsync, close and rename.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/SettingsStore.h"

namespace rf {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Report lines, which also arrive from the writer thread.
class Reports {
 public:
  // The returned function keeps a pointer to this object, so a Reports must outlive the store that
  // reports to it. Tests therefore declare it before the store.
  std::function<void(std::string_view)> sink() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      // Copies the text, since a string_view does not keep its bytes alive after the call.
      lines_.emplace_back(line);
    };
  }
  // Returns a copy made under the lock, so a test can walk the lines while a writer thread adds
  // more.
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The real file operations, with one step that can be made to fail, and a
// watch on the rule that keeps saves intact: settings.json is only replaced by
// a temp file that was written in full and fsynced successfully since it was
// created, and every replacement is followed by a folder fsync. A failed fsync
// behaves like the kernel dropping the unwritten pages (the file loses its
// second half), so a store that trusted it would publish a broken save.
class FaultyFileOps : public SettingsStore::FileOps {
 public:
  // Steps without a value here (creating folders, removing, testing for existence) are only
  // counted and cannot be made to fail.
  enum Fault { None, Read, Open, Write, Sync, Close, Rename, SyncDir };

  // Fails `step` with `err` the next `times` times (negative: until cleared).
  void failAt(Fault step, int err, int times = -1) {
    // There is one fault at a time: a new call replaces the step, the error and the remaining
    // count together.
    std::lock_guard lock(mutex_);
    fault_ = step;
    err_ = err;
    times_ = times;
  }
  // No operation passes None to hit(), so nothing matches and the negative default count does no
  // harm.
  void clearFault() { failAt(None, 0); }
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> violations() const {
    std::lock_guard lock(mutex_);
    // The owed folder fsync is added to the copy only. It may still be paid after this call, so it
    // must not become a lasting violation here.
    auto all = violations_;
    if (dirSyncOwed_) all.push_back("a replacement of the save was never followed by a folder fsync");
    return all;
  }

  int createDirectories(const fs::path& dir) override {
    count();
    return real().createDirectories(dir);
  }
  int readFile(const fs::path& file, std::size_t maxBytes, std::string& contents) override {
    if (int err = hit(Read)) return err;
    return real().readFile(file, maxBytes, contents);
  }
  int openForWriting(const fs::path& file, int& handle) override {
    // An injected failure returns before the real open, so no temp file is created and the handle
    // is left unset.
    if (int err = hit(Open)) return err;
    const int err = real().openForWriting(file, handle);
    std::lock_guard lock(mutex_);
    // The system reuses descriptor numbers, so a fresh record replaces the flags an earlier file
    // may have left under the same number.
    if (err == 0) handles_[handle] = Handle{file};
    // Opening for writing starts the file over, so an earlier fsync no longer says anything about
    // its contents.
    trusted_.erase(file);
    return err;
  }
  int writeAll(int handle, std::string_view bytes) override {
    if (int err = hit(Write)) {
      // Half the bytes really reach the file: a 300-byte save leaves 150 behind. The result is
      // ignored because the injected error is returned either way.
      real().writeAll(handle, bytes.substr(0, bytes.size() / 2));  // a disk that fills up midway
      return err;
    }
    const int err = real().writeAll(handle, bytes);
    std::lock_guard lock(mutex_);
    Handle& h = handles_[handle];
    // New bytes make an earlier fsync stale, so the file has to be synced again after each write.
    h.written = err == 0;
    h.synced = false;
    return err;
  }
  int syncFile(int handle) override {
    if (int err = hit(Sync)) {
      // The offset of the file's end is its size, which is then halved to drop the second half of
      // the data.
      const off_t size = ::lseek(handle, 0, SEEK_END);
      if (size > 0 && ::ftruncate(handle, size / 2) != 0) ADD_FAILURE() << "ftruncate failed";
      std::lock_guard lock(mutex_);
      // Nothing clears this flag for an open handle. A second fsync that succeeds therefore does
      // not count, and the store has to write a new temp file from the start.
      handles_[handle].poisoned = true;
      return err;
    }
    const int err = real().syncFile(handle);
    std::lock_guard lock(mutex_);
    Handle& h = handles_[handle];
    if (err == 0 && h.written && !h.poisoned) h.synced = true;
    return err;
  }
  int closeFile(int handle) override {
    Handle h;
    {
      // The record is taken out before the real close. Once the descriptor is closed, another
      // thread's open may get the same number, and its record must not be erased.
      std::lock_guard lock(mutex_);
      h = handles_[handle];
      handles_.erase(handle);
    }
    const int fault = hit(Close);
    // The real close runs even when a failure is injected, so the test does not leak descriptors.
    // The injected error takes precedence in the result.
    const int err = real().closeFile(handle);
    std::lock_guard lock(mutex_);
    // Only here does a path qualify for replacing the save: written in full, synced afterwards and
    // closed without error.
    if (err == 0 && fault == 0 && h.synced) trusted_.insert(h.path);
    return fault ? fault : err;
  }
  int renameFile(const fs::path& from, const fs::path& to) override {
    if (int err = hit(Rename)) return err;
    {
      std::lock_guard lock(mutex_);
      // Only the replacement of the save is watched. Moving a damaged settings.json aside is also
      // a rename but owes nothing here.
      if (to.filename() == "settings.json" && from.filename() == "settings.json.tmp") {
        // A breach is noted and the rename still goes ahead, so the test runs on and TearDown
        // reports it.
        if (!trusted_.count(from)) violations_.push_back("replaced the save with an unsynced temp file");
        if (dirSyncOwed_) violations_.push_back("replaced the save twice without a folder fsync");
        dirSyncOwed_ = true;
      }
      // The temp name is used again for the next save, which must earn its own place in the set.
      trusted_.erase(from);
    }
    return real().renameFile(from, to);
  }
  int syncDirectory(const fs::path& dir) override {
    {
      std::lock_guard lock(mutex_);
      dirSyncOwed_ = false;  // attempted; a failure is the store's to retry
    }
    if (int err = hit(SyncDir)) return err;
    return real().syncDirectory(dir);
  }
  int removeFile(const fs::path& file) override {
    count();
    {
      std::lock_guard lock(mutex_);
      trusted_.erase(file);
    }
    return real().removeFile(file);
  }
  bool exists(const fs::path& file) override {
    count();
    return real().exists(file);
  }

 private:
  // What is known about one open descriptor. synced can only become true while written is true and
  // poisoned is false.
  struct Handle {
    fs::path path;
    bool written = false;
    bool synced = false;
    bool poisoned = false;
  };
  static SettingsStore::FileOps& real() { return SettingsStore::posixFileOps(); }
  void count() {
    std::lock_guard lock(mutex_);
    ++calls_;
  }
  // Counts the call and returns the error to inject, or 0 to go on. With times_ at 2 the next two
  // matching calls fail and the third passes; a negative count is not lowered, so it fails until
  // cleared.
  int hit(Fault step) {
    std::lock_guard lock(mutex_);
    ++calls_;
    if (fault_ != step || times_ == 0) return 0;
    if (times_ > 0) --times_;
    return err_;
  }

  // Guards the fields below, which a store's writer thread and the test thread both reach. It is
  // not held during the real file operations.
  mutable std::mutex mutex_;
  Fault fault_ = None;
  int err_ = 0;
  int times_ = 0;
  int calls_ = 0;
  std::map<int, Handle> handles_;
  std::set<fs::path> trusted_;  // closed temp files that were fully written and fsynced
  // True from a replacement of the save until the next attempt at a folder fsync.
  bool dirSyncOwed_ = false;
  std::vector<std::string> violations_;
};

// A file that cannot be opened reads as an empty string, so callers that care must compare with
// contents that are not empty.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> brokenFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().starts_with("settings.json.broken-")) found.push_back(e.path());
  }
  // A directory iterator gives no particular order, so the names are sorted to make results
  // repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

// Values are compared as bits because == calls -0.0 and 0.0 equal and a NaN unequal to itself.
uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// A fresh folder under /tmp for every test, removed afterwards.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/runfire-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Stores local to the test body are gone by now, so the saves made by their destructors are
    // covered as well.
    for (const auto& v : ops_.violations()) ADD_FAILURE() << v;
    // With an error code, a failed cleanup is ignored instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  SettingsStore::Options options(const fs::path& dir, Reports& reports) {
    SettingsStore::Options o;
    o.dir = dir;
    o.report = reports.sink();
    o.fileOps = &ops_;
    return o;
  }
  // Each call builds a new store that loads from the folder. A test may have several open on one
  // folder at once, as when a reader checks what a live store has saved.
  std::unique_ptr<SettingsStore> open(const fs::path& dir, Reports& reports) {
    return std::make_unique<SettingsStore>(options(dir, reports));
  }
  std::unique_ptr<SettingsStore> open() { return open(dir_, reports_); }

  fs::path dir_;
  Reports reports_;
  // Shared by the stores a test opens through the fixture, so an injected failure hits a reader as
  // well when the reader uses that step.
  FaultyFileOps ops_;
};

TEST_F(SettingsStoreTest, AbsentKeysReadZeroAndIntsAndFloatsAreKeptApart) {
  {
    // The store lives in its own block so that its destructor has saved before the folder is
    // opened again.
    auto store = open();
    EXPECT_EQ(store->getInt("Coins"), 0);
    EXPECT_EQ(bitsOf(store->getFloat("Coins")), bitsOf(0.0f));

    store->setInt("shared", 7);
    EXPECT_EQ(bitsOf(store->getFloat("shared")), bitsOf(0.0f)) << "an int must not be visible as a float";
    store->setFloat("shared", 2.5f);
    store->setFloat("onlyFloat", 1.0f);
    EXPECT_EQ(store->getInt("shared"), 7) << "writing the float must leave the int alone";
    EXPECT_EQ(store->getInt("onlyFloat"), 0);
  }
  auto reopened = open();
  EXPECT_EQ(reopened->getInt("shared"), 7);
  EXPECT_EQ(reopened->getFloat("shared"), 2.5f);
  EXPECT_EQ(reopened->getInt("onlyFloat"), 0);

  using T = SettingsStore::ValueType;
  const auto entries = reopened->entries();
  // The key "shared" counts twice, once as an int and once as a float. Entries come sorted by key,
  // with the int before the float.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "onlyFloat");
  EXPECT_EQ(entries[0].type, T::Float);
  EXPECT_EQ(entries[0].floatValue, 1.0f);
  EXPECT_EQ(entries[1].key, "shared");
  EXPECT_EQ(entries[1].type, T::Int);
  EXPECT_EQ(entries[1].intValue, 7);
  EXPECT_EQ(entries[2].key, "shared");
  EXPECT_EQ(entries[2].type, T::Float);
  EXPECT_EQ(entries[2].floatValue, 2.5f);
  // Opening a folder that holds no save yet is normal and must not be reported.
  EXPECT_TRUE(reports_.lines().empty());
}

TEST_F(SettingsStoreTest, ReopenGivesBackEveryValueBitForBit) {
  // Includes values that break a careless number format: both zeros, the smallest denormals, the
  // limits, and 16777216 (2 to the 24th), above which a float can no longer hold every whole
  // number.
  std::vector<float> floats = {0.1f,
                               1e-30f,
                               -2.5f,
                               -0.0f,
                               0.0f,
                               1500.0f,
                               123456792.0f,
                               16777216.0f,
                               std::numeric_limits<float>::denorm_min(),
                               -std::numeric_limits<float>::denorm_min(),
                               FLT_MIN,
                               FLT_MAX,
                               -FLT_MAX,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               std::bit_cast<float>(0xffc12345u)};  // a NaN with a payload
  // A fixed seed repeats the same bit patterns on every run, so a failure can be reproduced.
  // Random patterns also reach denormals and NaNs.
  std::mt19937 rng(1234);
  for (int i = 0; i < 2000; ++i) floats.push_back(std::bit_cast<float>(static_cast<uint32_t>(rng())));
  const std::vector<int> ints = {
      0, 1, -1, 42, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // The key with a NUL passes its length of 8, since a plain literal would be cut at "nul".
  // Quotes, backslashes and control characters need escapes in JSON, and the empty key is valid
  // too.
  const std::vector<std::string> keys = {
      "Coins", "",     "with \"quotes\" and \\", "tab\tnew\nline", std::string("nul\0byte", 8), "\x01\x1f",
      "Robô",  "🎮 pad"};
  auto floatKey = [](std::size_t i) { return "f" + std::to_string(i); };
  auto intKey = [](std::size_t i) { return "i" + std::to_string(i); };
  {
    auto store = open();
    for (std::size_t i = 0; i < floats.size(); ++i) store->setFloat(floatKey(i), floats[i]);
    for (std::size_t i = 0; i < ints.size(); ++i) store->setInt(intKey(i), ints[i]);
    // The offset of 100 keeps each value away from 0, which is also what a lost key would read as.
    for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], static_cast<int>(i) + 100);
  }  // the destructor saves
  auto reopened = open();
  // getFloat() hides values that are not finite, so what was really stored is taken from
  // entries().
  std::map<std::string, float> stored;
  for (const auto& e : reopened->entries()) {
    if (e.type == SettingsStore::ValueType::Float) stored[e.key] = e.floatValue;
  }
  for (std::size_t i = 0; i < floats.size(); ++i) {
    ASSERT_TRUE(stored.count(floatKey(i))) << "float " << floats[i];
    EXPECT_EQ(bitsOf(stored[floatKey(i)]), bitsOf(floats[i])) << "float " << floats[i];
    // What the game reads: a value that is not finite reads as absent.
    const float read = reopened->getFloat(floatKey(i));
    EXPECT_EQ(bitsOf(read), bitsOf(std::isfinite(floats[i]) ? floats[i] : 0.0f)) << "float " << floats[i];
  }
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(reopened->getInt(intKey(i)), ints[i]);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(reopened->getInt(keys[i]), static_cast<int>(i) + 100) << "key '" << keys[i] << "'";
  }
  EXPECT_TRUE(reports_.lines().empty());
  EXPECT_TRUE(brokenFiles(dir_).empty());
}

TEST_F(SettingsStoreTest, KeyThatIsNotUtf8DoesNotSpoilTheSave) {
  {
    auto store = open();
    // An ordinary value next to the bad keys shows whether one of them costs the rest of the save.
    store->setFloat("Coins", 5.0f);
    store->setInt("bad\xff", 1);
    store->setInt("bad\xfe", 2);  // the same key once the invalid byte is replaced
    // A valid four-byte character, which must pass through unchanged.
    store->setInt("\xf0\x9f\x8e\xae", 3);
    store->setInt("\xc0\xaf", 4);  // an overlong '/'
    // Lookups treat the key as writes do, so both spellings reach one entry and the later write,
    // 2, wins.
    EXPECT_EQ(store->getInt("bad\xff"), 2);
  }
  auto reopened = open();
  EXPECT_TRUE(brokenFiles(dir_).empty());
  EXPECT_TRUE(reports_.lines().empty());
  EXPECT_EQ(reopened->getFloat("Coins"), 5.0f);
  EXPECT_EQ(reopened->getInt("bad\xff"), 2);
  // These three bytes are U+FFFD, the character that stands in for an invalid byte.
  EXPECT_EQ(reopened->getInt("bad\xef\xbf\xbd"), 2);
  EXPECT_EQ(reopened->getInt("\xf0\x9f\x8e\xae"), 3);
  EXPECT_EQ(reopened->getInt("\xc0\xaf"), 4);
}

TEST_F(SettingsStoreTest, WritesReachTheDiskWithoutFlush) {
  auto store = open();
  // The wait below gives up after 1000 rounds of 10 ms, about 10 seconds, so a writer that never
  // saves fails the test and does not hang it.
  store->setFloat("Recorde", 812.5f);
  // Not a speed check (bench/ measures the delay): only that the writer saves
  // on its own.
  for (int i = 0; i < 1000 && store->diskWrites() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(store->diskWrites(), 1u);
  EXPECT_FALSE(store->hasUnsavedChanges());
  Reports other;
  // The first store is still open here, so its destructor cannot be what saved the value.
  auto reader = open(dir_, other);
  EXPECT_EQ(reader->getFloat("Recorde"), 812.5f);
}

TEST_F(SettingsStoreTest, BurstOfFrameWritesCostsAFewFileReplacements) {
  auto store = open();
  // The coin count of the game-over screen: one write per frame for a second.
  const auto start = std::chrono::steady_clock::now();
  // Each frame sleeps until a time counted from the start, so late wake-ups do not add up. Frame
  // 60 ends about one second in.
  for (int frame = 1; frame <= 60; ++frame) {
    store->setFloat("Coins", 5.0f * static_cast<float>(frame));
    std::this_thread::sleep_until(start + frame * std::chrono::microseconds(16667));
  }
  EXPECT_TRUE(store->flush());
  // Sixty changes may cost at most six replacements, which holds only if the store gathers them.
  // The loose bound leaves room for a slow machine.
  EXPECT_LE(store->diskWrites(), 6u);
  EXPECT_GE(store->diskWrites(), 1u);
  Reports other;
  // The last frame wrote 5 times 60, which is 300, so gathering must keep the newest value.
  EXPECT_EQ(open(dir_, other)->getFloat("Coins"), 300.0f);
}

TEST_F(SettingsStoreTest, FlushSavesOnlyWhatChanged) {
  auto store = open();
  store->setFloat("Coins", 10.0f);
  store->setInt("bulletNivel", 1);
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->hasUnsavedChanges());
  EXPECT_EQ(store->diskWrites(), 1u);
  Reports other;
  EXPECT_EQ(open(dir_, other)->getFloat("Coins"), 10.0f) << "flush returned before the save was on disk";

  // Values equal to the stored ones change nothing.
  store->setFloat("Coins", 10.0f);
  store->setInt("bulletNivel", 1);
  EXPECT_FALSE(store->hasUnsavedChanges());
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(store->diskWrites(), 1u);

  // -0.0 equals 0.0 but is another value.
  store->setFloat("zero", 0.0f);
  // Storing 0.0 under an absent key is a change, although the key already read as zero, so this
  // flush writes the file.
  store->flush();
  store->setFloat("zero", -0.0f);
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_TRUE(store->flush());
  // One save for the first two values, one for 0.0 and one for -0.0.
  EXPECT_EQ(store->diskWrites(), 3u);
}

TEST_F(SettingsStoreTest, SettersOnAnotherThreadWhileTheWriterSaves) {
  auto o = options(dir_, reports_);
  // Without any delay the writer saves as often as it can, so saves overlap with the setters as
  // much as possible.
  o.gatherDelay = 0ms;
  o.maxGatherDelay = 0ms;
  SettingsStore store(o);
  std::thread logic([&] {
    for (int i = 1; i <= 20000; ++i) {
      store.setInt("k" + std::to_string(i % 50), i);
      store.setFloat("Coins", static_cast<float>(i));
      // Also makes the second thread wait for a save four times, the last at 20000, while the
      // writer is busy.
      if (i % 5000 == 0) store.flush();
    }
  });
  logic.join();
  EXPECT_TRUE(store.flush());
  Reports other;
  auto reopened = open(dir_, other);
  EXPECT_EQ(reopened->getFloat("Coins"), 20000.0f);
  // Key k last got the largest i up to 20000 with remainder k. For k = 7 that is 19957 (20000 - 50
  // + 7); for k = 0 it is 20000 itself.
  for (int k = 0; k < 50; ++k)
    EXPECT_EQ(reopened->getInt("k" + std::to_string(k)), 20000 - 50 + (k == 0 ? 50 : k));
}

// A save as the store writes it, with plain numbers so that every single-byte
// change alters the document.
std::string validSave(const fs::path& dir, SettingsStore::FileOps& ops) {
  SettingsStore::Options o;
  o.dir = dir;
  o.fileOps = &ops;
  {
    // The file exists for certain only after this block, when the destructor has saved.
    SettingsStore store(o);
    store.setInt("bulletNivel", 2);
    store.setInt("naveNivel", 4);
    store.setFloat("Coins", 1500.0f);
    store.setFloat("forca", 800.0f);
    store.setFloat("neg", -12.25f);
    store.setFloat("tenth", 0.1f);
  }
  return readBytes(dir / "settings.json");
}

// Changes only the first match. Text that is not found fails the test, since the case would
// otherwise load an undamaged save.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(SettingsStoreTest, DamagedSaveIsSetAsideAndDefaultsLoad) {
  const std::string valid = validSave(dir_ / "origin", ops_);
  ASSERT_GT(valid.size(), 100u);
  {
    Reports r;
    EXPECT_EQ(open(dir_ / "origin", r)->getFloat("Coins"), 1500.0f) << "the fixture itself must load";
    EXPECT_TRUE(r.lines().empty());
  }

  std::vector<std::pair<std::string, std::string>> cases;
  cases.emplace_back("empty", "");
  // Covers each cut from one byte up to one byte short of the whole; the empty file is added
  // above.
  for (std::size_t n = 1; n < valid.size(); ++n)
    cases.emplace_back("cut to " + std::to_string(n), valid.substr(0, n));
  // Flips each bit of each byte alone, so a 200-byte save gives 1600 cases.
  for (std::size_t i = 0; i < valid.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string s = valid;
      s[i] = static_cast<char>(s[i] ^ (1 << bit));
      cases.emplace_back("bit " + std::to_string(bit) + " of byte " + std::to_string(i), s);
    }
  }
  std::mt19937 rng(99);
  for (int i = 0; i < 30; ++i) {
    std::string s(1 + rng() % 400, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    cases.emplace_back("random bytes " + std::to_string(i), s);
  }
  for (const char* text :
       {"null", "[]", "{}", "\"runfire-settings\"", "1", "{\"format\": \"runfire-settings\"}"}) {
    cases.emplace_back(text, text);
  }
  // A parser that recurses once per bracket without a limit would run out of stack on this.
  cases.emplace_back("deep nesting", std::string(200000, '['));
  cases.emplace_back("NUL bytes", std::string(64, '\0'));
  // Most edits keep the JSON well formed but break a rule of the format. 2147483648 is one more
  // than an int holds, 1e39 is beyond the largest float of about 3.4e38, and the two hex strings
  // have a digit too few and a capital letter.
  const std::pair<const char*, const char*> edits[] = {
      {"\"version\": 1", "\"version\": 2"},
      {"\"version\": 1", "\"version\": \"1\""},
      {"\"version\": 1", "\"version\": 1.0"},
      {"\"format\": \"runfire-settings\"", "\"format\": \"other-game\""},
      {"\"ints\"", "\"Ints\""},
      {"\"bulletNivel\": 2", "\"bulletNivel\": 2.5"},
      {"\"bulletNivel\": 2", "\"bulletNivel\": \"2\""},
      {"\"bulletNivel\": 2", "\"bulletNivel\": 2147483648"},
      {"\"bulletNivel\": 2", "\"bulletNivel\": null"},
      {"\"Coins\": 1500", "\"Coins\": true"},
      {"\"Coins\": 1500", "\"Coins\": 1e39"},
      {"\"Coins\": 1500", "\"Coins\": \"0x7f80000\""},
      {"\"Coins\": 1500", "\"Coins\": \"0x7F800000\""},
      {"\"Coins\": 1500", "\"Coins\": [1500]"},
      {"\"Coins\": 1500", "\"Coins\": 1501"},  // a value changed, the checksum not
      {"\"checksum\": \"", "\"checksum\": \"0"},
      {"\"checksum\"", "\"sum\""},
  };
  for (const auto& [from, to] : edits)
    cases.emplace_back(std::string(from) + " -> " + to, replaced(valid, from, to));
  {
    // The checksum in capitals.
    std::string s = valid;
    // The searched text is 13 characters long, so this is the first of the checksum's 16 digits.
    const auto at = s.find("\"checksum\": \"") + 13;
    for (std::size_t i = at; i < at + 16; ++i) s[i] = static_cast<char>(std::toupper(s[i]));
    // A checksum made of decimal digits alone has no capitals. The text would then be unchanged
    // and load normally, so the case is dropped.
    if (s != valid) cases.emplace_back("checksum in capitals", s);
  }

  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto& [name, bytes] = cases[c];
    SCOPED_TRACE(name);
    // Each case gets its own folder, so the counts of one report and one broken file below belong
    // to this case alone.
    const fs::path dir = dir_ / ("case" + std::to_string(c));
    fs::create_directories(dir);
    writeBytes(dir / "settings.json", bytes);
    Reports r;
    auto store = open(dir, r);
    EXPECT_TRUE(store->entries().empty());
    EXPECT_EQ(store->getFloat("Coins"), 0.0f);
    const auto lines = r.lines();
    // Asserts rather than expects, because the next line reads the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("settings.json.broken-"), std::string::npos) << lines[0];
    const auto broken = brokenFiles(dir);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(readBytes(broken[0]), bytes) << "the damaged file must be kept as it was";
    EXPECT_FALSE(fs::exists(dir / "settings.json"));
    // The store is closed before its folder goes, so nothing it does at destruction can land in a
    // removed folder.
    store.reset();
    fs::remove_all(dir);
  }
}

// The example of the file format in SettingsStore.h, which players and the
// README rely on: as printed, and in the layouts the format allows.
TEST_F(SettingsStoreTest, DocumentedExampleSaveLoadsInAnyLayout) {
  // Compared byte for byte with the store's own output at the end, so indentation, key order and
  // the absence of a final newline all matter.
  const std::string documented = R"({
  "format": "runfire-settings",
  "version": 1,
  "ints": {
    "bulletNivel": 2
  },
  "floats": {
    "Coins": 1500,
    "forca": 800
  },
  "checksum": "53ef7318951bc5bd"
})";
  const std::pair<const char*, std::string> layouts[] = {
      {"as documented", documented},
      {"on one line",
       R"({"format":"runfire-settings","version":1,"ints":{"bulletNivel":2},"floats":{"Coins":1500,"forca":800},"checksum":"53ef7318951bc5bd"})"},
      {"fields reordered, numbers respelled, an unknown field, a final newline",
       R"({"checksum": "53ef7318951bc5bd", "note": "backup of May",
           "floats": {"forca": 8e2, "Coins": 1500.0}, "ints": {"bulletNivel": 2},
           "version": 1, "format": "runfire-settings"}
)"},
  };
  for (const auto& [name, text] : layouts) {
    SCOPED_TRACE(name);
    const fs::path dir = dir_ / name;
    fs::create_directories(dir);
    writeBytes(dir / "settings.json", text);
    Reports r;
    auto store = open(dir, r);
    // All layouts carry the same checksum, so it must depend on the values and not on spacing,
    // field order, number spelling or the extra field.
    EXPECT_TRUE(r.lines().empty());
    EXPECT_EQ(store->getInt("bulletNivel"), 2);
    EXPECT_EQ(store->getFloat("Coins"), 1500.0f);
    EXPECT_EQ(store->getFloat("forca"), 800.0f);
    // Two floats and one int; the unknown "note" field does not become an entry.
    EXPECT_EQ(store->entries().size(), 3u);
  }
  // And the store writes the example exactly.
  {
    auto store = open();
    store->setInt("bulletNivel", 2);
    store->setFloat("Coins", 1500.0f);
    store->setFloat("forca", 800.0f);
  }
  EXPECT_EQ(readBytes(dir_ / "settings.json"), documented);
}

TEST_F(SettingsStoreTest, SetAsideNeverOverwritesAnEarlierBrokenSave) {
  for (const char* garbage : {"first garbage", "second garbage", "third garbage"}) {
    writeBytes(dir_ / "settings.json", garbage);
    // The returned store is destroyed at the end of this statement, so each round starts with no
    // store open on the folder.
    open();
  }
  const auto broken = brokenFiles(dir_);
  ASSERT_EQ(broken.size(), 3u);
  // A set compares the contents alone, whatever names the set-aside files were given.
  std::set<std::string> kept;
  for (const auto& f : broken) kept.insert(readBytes(f));
  EXPECT_EQ(kept, (std::set<std::string>{"first garbage", "second garbage", "third garbage"}));
  EXPECT_EQ(reports_.lines().size(), 3u);
}

TEST_F(SettingsStoreTest, SaveThatCannotBeReadIsSetAsideAndTheStoreSavesAgain) {
  // A folder in the place of the save makes reading fail because of what is there, so setting it
  // aside is right, unlike the passing errors of the next test.
  fs::create_directories(dir_ / "settings.json" / "inside");
  auto store = open();
  ASSERT_EQ(reports_.lines().size(), 1u);
  ASSERT_EQ(brokenFiles(dir_).size(), 1u);
  // The whole folder was moved, with what it held.
  EXPECT_TRUE(fs::exists(brokenFiles(dir_)[0] / "inside"));
  store->setFloat("Coins", 3.0f);
  EXPECT_TRUE(store->flush());
  Reports other;
  EXPECT_EQ(open(dir_, other)->getFloat("Coins"), 3.0f);
}

// A read that fails for a reason outside the file (a flaky disk, no file
// handles left, permissions) must not cost the player a good save: the file
// stays, and nothing this run writes replaces it.
TEST_F(SettingsStoreTest, SaveThatFailsToReadIsLeftInPlaceAndNeverWrittenOver) {
  for (int err : {EIO, EACCES, EMFILE, ENOMEM}) {
    SCOPED_TRACE(std::strerror(err));
    const fs::path dir = dir_ / std::to_string(err);
    const std::string valid = validSave(dir, ops_);
    Reports reports;
    // Set after validSave(), whose store also reads at startup and would use up the single
    // failure. Only the open below fails, so the later one reads normally.
    ops_.failAt(FaultyFileOps::Read, err, 1);
    {
      auto store = open(dir, reports);
      EXPECT_EQ(store->getFloat("Coins"), 0.0f);
      store->setFloat("Coins", 3.0f);
      // A refused save must be told to the caller, not passed off as done.
      EXPECT_FALSE(store->flush());
    }  // nor at destruction
    ASSERT_EQ(reports.lines().size(), 1u);
    EXPECT_NE(reports.lines()[0].find("cannot be read"), std::string::npos) << reports.lines()[0];
    EXPECT_TRUE(brokenFiles(dir).empty());
    EXPECT_EQ(readBytes(dir / "settings.json"), valid);
    Reports later;
    EXPECT_EQ(open(dir, later)->getFloat("Coins"), 1500.0f) << "the next start reads the save";
  }
}

TEST_F(SettingsStoreTest, MissingFolderIsCreated) {
  // Neither level exists yet, so the parent has to be created too.
  const fs::path dir = dir_ / "a" / "b";
  {
    auto store = open(dir, reports_);
    store->setInt("naveNivel", 3);
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "settings.json"));
  EXPECT_EQ(open(dir, reports_)->getInt("naveNivel"), 3);
  EXPECT_TRUE(reports_.lines().empty());
}

struct FailureCase {
  FaultyFileOps::Fault step;
  int err;
  bool replacedBeforeFailing;  // the folder fsync fails after the rename
};

TEST_F(SettingsStoreTest, FailedSaveKeepsThePreviousSaveAndIsRetriedWhole) {
  // Every step of a save failing with each error a disk or the system gives;
  // a failing write has written half its bytes first (a short write).
  std::vector<FailureCase> cases;
  for (FaultyFileOps::Fault step : {FaultyFileOps::Open, FaultyFileOps::Write, FaultyFileOps::Sync,
                                    FaultyFileOps::Close, FaultyFileOps::Rename, FaultyFileOps::SyncDir})
    for (int err : {ENOSPC, EIO, EACCES, EMFILE, EDQUOT})
      cases.push_back({step, err, step == FaultyFileOps::SyncDir});
  // Six steps with five errors each give 30 cases.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE("fault at step " + std::to_string(c.step) + ", errno " + std::to_string(c.err));
    const fs::path dir = dir_ / ("case" + std::to_string(c.step) + "-" + std::to_string(c.err));
    Reports r;
    {
      // The earlier save is made and its store closed before the failure is set, so there is a
      // good file to lose.
      auto old = open(dir, r);
      old->setFloat("Coins", 100.0f);
      old->setInt("bulletNivel", 1);
    }
    auto store = open(dir, r);
    // No count is given, so the step keeps failing until clearFault(), whether the writer thread
    // or flush() makes the attempt.
    ops_.failAt(c.step, c.err);
    store->setFloat("Coins", 200.0f);
    store->setInt("bulletNivel", 2);
    EXPECT_FALSE(store->flush());

    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(dir.string()), std::string::npos) << lines[0];
    // The reported text must contain the system's message for this very error, so the cause is not
    // lost on the way.
    EXPECT_NE(lines[0].find(std::error_code(c.err, std::generic_category()).message()), std::string::npos)
        << lines[0];
    EXPECT_EQ(store->getFloat("Coins"), 200.0f) << "the values stay in memory";
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp")) << "a failed save leaves no temp file";
    {
      Reports readerReports;
      // The failure is still set, but reading is not among the steps tried here, so the reader
      // loads normally.
      auto reader = open(dir, readerReports);
      EXPECT_TRUE(readerReports.lines().empty()) << "the save on disk must stay readable";
      // After a failed folder fsync the rename has already happened, so a reader sees the new 200;
      // after the other failures it still sees 100.
      EXPECT_EQ(reader->getFloat("Coins"), c.replacedBeforeFailing ? 200.0f : 100.0f);
      EXPECT_EQ(reader->getInt("bulletNivel"), c.replacedBeforeFailing ? 2 : 1);
    }

    // Still failing: retried, but not reported again.
    store->setFloat("Coins", 300.0f);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(r.lines().size(), 1u);

    ops_.clearFault();
    // No setter is called in between: the failed changes are still marked unsaved, and flush()
    // tries them again.
    EXPECT_TRUE(store->flush());
    // Only completed saves count, so the failed attempts add nothing, even where the file had
    // already been replaced.
    EXPECT_EQ(store->diskWrites(), 1u);
    lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << "one line when saving works again";
    Reports readerReports;
    auto reader = open(dir, readerReports);
    EXPECT_EQ(reader->getFloat("Coins"), 300.0f);
    // The level was not set again after the first failure, so finding 2 shows that the retry wrote
    // all values and not just the newest.
    EXPECT_EQ(reader->getInt("bulletNivel"), 2);
  }
}

TEST_F(SettingsStoreTest, FailedSaveIsRetriedWithoutAnotherWrite) {
  auto o = options(dir_, reports_);
  o.retryDelay = 20ms;
  SettingsStore store(o);
  // The first two attempts fail and the third succeeds. The second failure adds no report line,
  // which is why two lines are expected below.
  ops_.failAt(FaultyFileOps::Sync, EIO, 2);
  store.setFloat("Coins", 42.0f);
  // Neither flush() nor another setter is called, so only the writer thread's own retry can end
  // this wait before its limit of about 10 seconds.
  for (int i = 0; i < 1000 && store.diskWrites() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(store.diskWrites(), 1u);
  EXPECT_EQ(reports_.lines().size(), 2u);  // the failure, then the recovery
  Reports other;
  EXPECT_EQ(open(dir_, other)->getFloat("Coins"), 42.0f);
}

// Without a writer thread (the browser build) the owner's calls do the saving.
TEST_F(SettingsStoreTest, StoreWithoutWriterThreadSavesWhenTheOwnerAsks) {
  auto o = options(dir_, reports_);
  o.writerThread = false;
  // With an hour to wait, no save can fall due during the test, so any that happens was asked for.
  o.gatherDelay = o.maxGatherDelay = std::chrono::hours(1);
  // Opens a separate store each time to see what is on the disk. Without a save there it returns
  // 0.
  auto readBack = [&] {
    Reports other;
    auto reader = open(dir_, other);
    return reader->getFloat("Coins");
  };
  {
    SettingsStore store(o);
    store.setFloat("Coins", 10.0f);
    store.saveIfDue();
    EXPECT_EQ(store.diskWrites(), 0u) << "the gathered save is not due for an hour";
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(readBack(), 0.0f);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.hasUnsavedChanges());
    EXPECT_EQ(readBack(), 10.0f);
    // Left unsaved on purpose, so the end of the block has something to save.
    store.setFloat("Coins", 20.0f);
  }
  EXPECT_EQ(readBack(), 20.0f) << "the destructor saves what is unsaved";

  // Reuses the options, so there is still no writer thread; only the delays change, making a
  // change due at once.
  o.gatherDelay = o.maxGatherDelay = std::chrono::milliseconds(0);
  SettingsStore store(o);
  store.setFloat("Coins", 30.0f);
  store.saveIfDue();
  // The count belongs to this store: it is 1 although earlier stores saved to the same folder.
  EXPECT_EQ(store.diskWrites(), 1u);
  EXPECT_EQ(readBack(), 30.0f);
}

TEST_F(SettingsStoreTest, StoreWithoutWriterThreadRetriesAFailedSave) {
  auto o = options(dir_, reports_);
  o.writerThread = false;
  o.gatherDelay = o.maxGatherDelay = std::chrono::milliseconds(0);
  // Makes the retry due immediately, so the second saveIfDue() needs no sleep before it.
  o.retryDelay = std::chrono::milliseconds(0);
  SettingsStore store(o);
  ops_.failAt(FaultyFileOps::Sync, EIO, 1);
  store.setFloat("Coins", 42.0f);
  store.saveIfDue();
  EXPECT_EQ(store.diskWrites(), 0u);
  EXPECT_EQ(reports_.lines().size(), 1u);
  // A failed attempt must leave the change marked unsaved, or the next call would find nothing to
  // do.
  EXPECT_TRUE(store.hasUnsavedChanges());
  store.saveIfDue();  // the retry, with no new write
  EXPECT_EQ(store.diskWrites(), 1u);
  EXPECT_EQ(reports_.lines().size(), 2u);  // the failure, then the recovery
  Reports other;
  EXPECT_EQ(open(dir_, other)->getFloat("Coins"), 42.0f);
}

TEST_F(SettingsStoreTest, MemoryOnlyStoreNeverTouchesTheDisk) {
  // The folder stays empty, which is what makes the store keep its values in memory only.
  SettingsStore::Options o;
  o.fileOps = &ops_;
  o.report = reports_.sink();
  SettingsStore store(o);
  store.setInt("bulletNivel", 3);
  store.setFloat("Coins", 9.0f);
  // With no disk to reach, a flush succeeds and clears the unsaved mark but does not count as a
  // write.
  EXPECT_TRUE(store.flush());
  EXPECT_FALSE(store.hasUnsavedChanges());
  EXPECT_EQ(store.getInt("bulletNivel"), 3);
  EXPECT_EQ(store.getFloat("Coins"), 9.0f);
  EXPECT_EQ(store.diskWrites(), 0u);
  // All operations of FaultyFileOps are counted, so zero also covers startup, when a store with a
  // folder would look for its save.
  EXPECT_EQ(ops_.calls(), 0);
}

TEST_F(SettingsStoreTest, ProcessWideStoreIsTheInstalledOneElseMemoryOnly) {
  // Removes whatever store was installed before, so that the next call returns the fallback.
  installSettings(nullptr);
  SettingsStore& fallback = settings();
  EXPECT_TRUE(fallback.dir().empty());
  fallback.setInt("testOnlyKey", 5);

  SettingsStore mine;
  installSettings(&mine);
  EXPECT_EQ(&settings(), &mine);
  EXPECT_EQ(settings().getInt("testOnlyKey"), 0);
  settings().setInt("testOnlyKey", 6);

  // Done while the local store still exists, because the process-wide pointer would otherwise
  // outlive it.
  installSettings(nullptr);
  EXPECT_EQ(&settings(), &fallback);
  // The fallback is one lasting object: it keeps its value while another store is installed.
  EXPECT_EQ(settings().getInt("testOnlyKey"), 5);
  EXPECT_EQ(mine.getInt("testOnlyKey"), 6);
}

TEST(SettingsDataDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
  };
  const Case cases[] = {
      {"/data", "/home/ana", "/data/runfire"},
      {std::nullopt, "/home/ana", "/home/ana/.local/share/runfire"},
      {"", "/home/ana", "/home/ana/.local/share/runfire"},
      {"relative/dir", "/home/ana", "/home/ana/.local/share/runfire"},  // XDG ignores relative paths
  };
  // Copies the value at once, since setting the variable later may invalidate the pointer getenv
  // returned.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  // An unset variable and one set to an empty string are different cases, so no value removes the
  // variable and "" is stored as it is.
  auto put = [](const char* name, const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name, v->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    // Expects rather than asserts, so a mismatch does not skip putting the environment back below.
    EXPECT_EQ(defaultDataDir(), c.expected) << (c.xdg ? *c.xdg : "(unset)");
  }
  // The environment belongs to the whole process, so tests that run later need the original
  // values.
  put("XDG_DATA_HOME", xdg);
  put("HOME", home);
}

}  // namespace
}  // namespace rf
