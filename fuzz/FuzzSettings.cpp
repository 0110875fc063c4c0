// The settings store reading any bytes as settings.json: a save is loaded or
// set aside, never a crash. Then a round trip: one more value is set and
// saved, and a store reading that save gets back every value bit for bit.

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// Files by name, in memory; handles are the files' names' indices.
class MemoryFiles : public rf::SettingsStore::FileOps {
 public:
  // Public so the fuzz target can plant settings.json directly; it does so without the lock,
  // before a store exists.
  std::map<std::string, std::string> files;

  int createDirectories(const fs::path&) override { return 0; }
  int readFile(const fs::path& file, std::size_t maxBytes, std::string& contents) override {
    std::lock_guard lock(m_);
    auto it = files.find(file.filename().string());
    if (it == files.end()) return ENOENT;
    if (it->second.size() > maxBytes) return EFBIG;
    contents = it->second;
    return 0;
  }
  // A handle is an index into open_, and closing removes nothing from that list, so an old handle
  // never comes to mean another file. Clearing the entry gives truncation: writeAll appends, so
  // leftovers from an earlier save would otherwise stay in front of the new bytes.
  int openForWriting(const fs::path& file, int& handle) override {
    std::lock_guard lock(m_);
    open_.push_back(file.filename().string());
    files[open_.back()].clear();
    handle = static_cast<int>(open_.size()) - 1;
    return 0;
  }
  int writeAll(int handle, std::string_view bytes) override {
    std::lock_guard lock(m_);
    files[open_[handle]].append(bytes);
    return 0;
  }
  int syncFile(int) override { return 0; }
  int closeFile(int) override { return 0; }
  int renameFile(const fs::path& from, const fs::path& to) override {
    std::lock_guard lock(m_);
    auto it = files.find(from.filename().string());
    if (it == files.end()) return ENOENT;
    // The bytes are moved out before the erase, which invalidates the iterator. An existing target
    // is replaced, as a POSIX rename does.
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to.filename().string()] = std::move(bytes);
    return 0;
  }
  int syncDirectory(const fs::path&) override { return 0; }
  int removeFile(const fs::path& file) override {
    std::lock_guard lock(m_);
    return files.erase(file.filename().string()) ? 0 : ENOENT;
  }
  bool exists(const fs::path& file) override {
    std::lock_guard lock(m_);
    return files.count(file.filename().string()) > 0;
  }

 private:
  std::mutex m_;
  std::vector<std::string> open_;
};

// Options holds a plain pointer to files, so that object has to outlive the store; the fuzz target
// declares disk ahead of both stores. Reports are dropped.
rf::SettingsStore::Options options(MemoryFiles& files) {
  rf::SettingsStore::Options o;
  o.dir = "/fuzz";
  o.fileOps = &files;
  o.report = [](std::string_view) {};
  return o;
}

// Equal means the same entries in the same order. Floats are compared by their bytes because ==
// calls 0.0 and -0.0 equal and a NaN different from itself.
bool same(const std::vector<rf::SettingsStore::Entry>& a, const std::vector<rf::SettingsStore::Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].type != b[i].type || a[i].intValue != b[i].intValue ||
        std::memcmp(&a[i].floatValue, &b[i].floatValue, sizeof(float)) != 0)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFiles disk;
  disk.files["settings.json"].assign(reinterpret_cast<const char*>(data), size);
  std::vector<rf::SettingsStore::Entry> saved;
  {
    // The inner scope destroys this store before the second one opens the same files, so the two
    // never use disk at once.
    rf::SettingsStore store(options(disk));
    for (const rf::SettingsStore::Entry& e : store.entries())
      if (e.type == rf::SettingsStore::ValueType::Float && !std::isfinite(store.getFloat(e.key)))
        __builtin_trap();
    store.setInt("fuzzRoundTrip", static_cast<int>(size));
    if (!store.flush()) __builtin_trap();
    saved = store.entries();
  }
  rf::SettingsStore again(options(disk));
  if (!same(again.entries(), saved)) __builtin_trap();
  return 0;
}
