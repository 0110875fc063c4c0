// Power cuts during a save. The store writes through an in-memory file
// system that keeps, besides what a reader sees now, what would survive a
// power cut: file data as of its last fsync, and folder entries as of the
// last folder fsync plus the folder changes made since, which a journaling
// file system keeps in order, so any prefix of them may survive. After every
// operation of a commit the test takes every state a power cut could leave
// (each prefix of the pending folder changes, with all unsynced file data
// lost, torn in half or kept) and reloads it: each must read as the old save
// or the new one, never a mix, never nothing.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using rf::SettingsStore;

class PowerCutFileSystem : public SettingsStore::FileOps {
 public:
  // A file's bytes: what reads see, and what is on the disk for sure.
  struct Inode {
    std::string data, durable;
  };
  // A folder change not yet made durable by a folder fsync.
  struct DirChange {
    enum { Link, Unlink } kind;
    std::string name;
    int inode = 0;
  };
  struct State {
    std::map<int, Inode> inodes;
    std::map<std::string, int> names, durableNames;
    std::vector<DirChange> pending;
    int nextInode = 1;
  };

  // The file system holding exactly these files, all durable.
  explicit PowerCutFileSystem(const std::map<std::string, std::string>& files = {}) {
    for (const auto& [name, bytes] : files) {
      int id = s_.nextInode++;
      s_.inodes[id] = {bytes, bytes};
      s_.names[name] = s_.durableNames[name] = id;
    }
  }

  // From now on, keeps a copy of the state after each operation that changes
  // it (the copies of an earlier recording are dropped); false stops.
  void record(bool on) {
    std::lock_guard lock(mutex_);
    if (on) snapshots_.clear();
    recording_ = on;
  }
  std::vector<State> snapshots() const {
    std::lock_guard lock(mutex_);
    return snapshots_;
  }

  // Every set of files a power cut in state s could leave.
  static std::vector<std::map<std::string, std::string>> crashStates(const State& s) {
    std::vector<std::map<std::string, std::string>> out;
    for (size_t kept = 0; kept <= s.pending.size(); ++kept) {
      std::map<std::string, int> names = s.durableNames;
      for (size_t i = 0; i < kept; ++i) {
        const DirChange& c = s.pending[i];
        if (c.kind == DirChange::Link)
          names[c.name] = c.inode;
        else
          names.erase(c.name);
      }
      for (int variant = 0; variant < 3; ++variant) {
        std::map<std::string, std::string> files;
        for (const auto& [name, id] : names) {
          const Inode& n = s.inodes.at(id);
          if (n.data == n.durable || variant == 2)
            files[name] = n.data;
          else if (variant == 0)
            files[name] = n.durable;
          else
            files[name] = n.data.substr(0, n.data.size() / 2);
        }
        out.push_back(std::move(files));
      }
    }
    return out;
  }

  int createDirectories(const fs::path&) override { return 0; }
  int readFile(const fs::path& file, std::size_t maxBytes, std::string& contents) override {
    std::lock_guard lock(mutex_);
    auto it = s_.names.find(file.filename().string());
    if (it == s_.names.end()) return ENOENT;
    const std::string& data = s_.inodes[it->second].data;
    if (data.size() > maxBytes) return EFBIG;
    contents = data;
    return 0;
  }
  int openForWriting(const fs::path& file, int& handle) override {
    std::lock_guard lock(mutex_);
    const std::string name = file.filename().string();
    auto it = s_.names.find(name);
    if (it != s_.names.end()) {
      handle = it->second;
      s_.inodes[handle].data.clear();
    } else {
      handle = s_.nextInode++;
      s_.inodes[handle] = {};
      s_.names[name] = handle;
      s_.pending.push_back({DirChange::Link, name, handle});
    }
    changed();
    return 0;
  }
  int writeAll(int handle, std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    s_.inodes[handle].data.append(bytes);
    changed();
    return 0;
  }
  int syncFile(int handle) override {
    std::lock_guard lock(mutex_);
    s_.inodes[handle].durable = s_.inodes[handle].data;
    changed();
    return 0;
  }
  int closeFile(int) override { return 0; }
  int renameFile(const fs::path& from, const fs::path& to) override {
    std::lock_guard lock(mutex_);
    auto it = s_.names.find(from.filename().string());
    if (it == s_.names.end()) return ENOENT;
    const int id = it->second;
    s_.names.erase(it);
    s_.names[to.filename().string()] = id;
    s_.pending.push_back({DirChange::Unlink, from.filename().string(), 0});
    s_.pending.push_back({DirChange::Link, to.filename().string(), id});
    changed();
    return 0;
  }
  int syncDirectory(const fs::path&) override {
    std::lock_guard lock(mutex_);
    s_.durableNames = s_.names;
    s_.pending.clear();
    changed();
    return 0;
  }
  int removeFile(const fs::path& file) override {
    std::lock_guard lock(mutex_);
    if (!s_.names.erase(file.filename().string())) return ENOENT;
    s_.pending.push_back({DirChange::Unlink, file.filename().string(), 0});
    changed();
    return 0;
  }
  bool exists(const fs::path& file) override {
    std::lock_guard lock(mutex_);
    return s_.names.count(file.filename().string()) > 0;
  }

 private:
  void changed() {
    if (recording_) snapshots_.push_back(s_);
  }

  mutable std::mutex mutex_;
  State s_;
  bool recording_ = false;
  std::vector<State> snapshots_;
};

const fs::path kDir = "/nonexistent/runfire-save";

// The store's values as text, "" for an empty store; set-aside and failed
// reads leave the store empty, so they show as "".
std::string reload(const std::map<std::string, std::string>& files) {
  PowerCutFileSystem fsys(files);
  SettingsStore::Options o;
  o.dir = kDir;
  o.fileOps = &fsys;
  o.report = [](std::string_view) {};
  SettingsStore store(o);
  std::string text;
  for (const SettingsStore::Entry& e : store.entries())
    text += e.key + "=" +
            (e.type == SettingsStore::ValueType::Int ? std::to_string(e.intValue)
                                                     : std::to_string(e.floatValue)) +
            ";";
  return text;
}

TEST(SettingsCrash, EveryPowerCutDuringACommitReloadsTheOldOrTheNewSave) {
  PowerCutFileSystem fsys;
  SettingsStore::Options o;
  o.dir = kDir;
  o.fileOps = &fsys;
  o.report = [](std::string_view) {};
  SettingsStore store(o);

  struct Commit {
    int coins;
    int level;
  };
  std::string before = "";  // the first commit starts from no save at all
  size_t statesChecked = 0, commitsChecked = 0;
  for (Commit c : {Commit{100, 1}, Commit{250, 2}, Commit{999999, 3}}) {
    fsys.record(true);
    store.setInt("Coins", c.coins);
    store.setInt("bulletNivel", c.level);
    ASSERT_TRUE(store.flush());
    fsys.record(false);
    const std::string after =
        "Coins=" + std::to_string(c.coins) + ";bulletNivel=" + std::to_string(c.level) + ";";

    const auto snapshots = fsys.snapshots();
    ASSERT_GE(snapshots.size(), 4u) << "a commit opens, writes, syncs and renames";
    for (size_t op = 0; op < snapshots.size(); ++op) {
      for (const auto& files : PowerCutFileSystem::crashStates(snapshots[op])) {
        const std::string got = reload(files);
        EXPECT_TRUE(got == before || got == after)
            << "power cut after operation " << op + 1 << " of commit " << commitsChecked + 1 << " reloads '"
            << got << "', neither '" << before << "' nor '" << after << "'";
        ++statesChecked;
      }
    }
    // Once the commit has returned, only the new save may come back.
    for (const auto& files : PowerCutFileSystem::crashStates(snapshots.back()))
      EXPECT_EQ(reload(files), after);
    before = after;
    ++commitsChecked;
  }
  EXPECT_GE(statesChecked, 3 * 4 * 3u);
  std::printf("power-cut states checked: %zu over %zu commits\n", statesChecked, commitsChecked);
}

}  // namespace
