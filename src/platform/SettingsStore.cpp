/*
 * Keeps ints and floats in two maps under mutex_ and writes both together to a checksummed JSON
 * file. The constructor loads that file; a setter that changes a value raises version_ and
 * schedules a save. savePass() copies the maps under the lock and writes the copy with the lock
 * released, run by the writer thread or, without one, by saveIfDue(), flush() and the destructor.
 * A difference between version_ and savedVersion_ means something is unsaved. File work goes
 * through FileOps, whose error codes decide between keeping a file, setting it aside and retrying.
 */
#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/Toolchain.h"

namespace rf {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view kFileName = "settings.json";
// In the same folder as the save, because a rename cannot cross file systems.
constexpr std::string_view kTempName = "settings.json.tmp";
constexpr std::string_view kFormat = "runfire-settings";
// 1 << 20 is 1048576 bytes; a file of exactly that size still loads, one byte more gives EFBIG.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::string errorText(int err) { return std::error_code(err, std::generic_category()).message(); }

class PosixFileOps final : public SettingsStore::FileOps {
 public:
  int createDirectories(const fs::path& dir) override {
    // The error_code overload hands back file system failures instead of throwing, and a folder
    // that already exists is no error.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return ec.value();
  }

  int readFile(const fs::path& file, std::size_t maxBytes, std::string& contents) override {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    int err = 0;
    // Type and size are asked of the open descriptor, not the path, so the file checked is the
    // file read. The codes chosen below are not in isTransientReadError(), so load() sets such a
    // file aside.
    if (::fstat(fd, &st) != 0) {
      err = errno;
    } else if (S_ISDIR(st.st_mode)) {
      err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
      err = EINVAL;
    } else if (static_cast<std::size_t>(st.st_size) > maxBytes) {
      err = EFBIG;
    }
    contents.clear();
    char buf[16384];
    // Short reads are normal, so only a read of 0 bytes counts as the end. When an error is
    // returned, contents may hold part of the text.
    while (err == 0) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = errno;
      } else if (n == 0) {
        break;
      } else if (contents.size() + static_cast<std::size_t>(n) > maxBytes) {
        err = EFBIG;  // grew while being read
      } else {
        contents.append(buf, static_cast<std::size_t>(n));
      }
    }
    ::close(fd);
    return err;
  }

  int openForWriting(const fs::path& file, int& handle) override {
    handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return handle < 0 ? errno : 0;
  }

  int writeAll(int handle, std::string_view bytes) override {
    // write() may take fewer bytes than offered: with 10 offered and 4 taken, the view shrinks to
    // the last 6 for the next turn. A result of 0 becomes EIO, since repeating it could loop
    // forever.
    while (!bytes.empty()) {
      const ssize_t n = ::write(handle, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return EIO;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
  }

  int syncFile(int handle) override { return ::fsync(handle) == 0 ? 0 : errno; }

  int closeFile(int handle) override {
    // On Linux the descriptor is gone even when close() reports EINTR, and the
    // data was already fsynced.
    return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
  }

  int renameFile(const fs::path& from, const fs::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  // The rename is an entry in the folder, and syncing the file alone does not make that entry
  // durable. The folder is opened read-only because POSIX does not let a folder be opened for
  // writing.
  int syncDirectory(const fs::path& dir) override {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is taken before close(), which may change it.
    int err = ::fsync(fd) == 0 ? 0 : errno;
    if (err == EINVAL) err = 0;  // the file system cannot sync folders: nothing more to do
    ::close(fd);
    return err;
  }

  int removeFile(const fs::path& file) override { return ::unlink(file.c_str()) == 0 ? 0 : errno; }

  bool exists(const fs::path& file) override {
    struct stat st {};
    // lstat() does not follow links, so a dangling symbolic link also counts as a taken name.
    return ::lstat(file.c_str(), &st) == 0;
  }
};

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF; the
// same rule as the JSON reader, so a valid key is saved unchanged.
bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    uint32_t cp = 0;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation
    // bytes, so they match no branch and are refused. The mask keeps the payload bits of the lead
    // byte.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07u;
    } else {
      return false;
    }
    // Tested before the tail is read, so a sequence cut off by the end of the text is refused
    // without reading past it.
    if (s.size() - i < len) return false;
    // Each continuation byte adds six bits. For E2 82 AC, cp starts at 0x2, becomes 0x82 and then
    // 0x20AC.
    for (std::size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    // The length must be needed for the value: E0 80 80 decodes to 0, which is below 0x800 and so
    // overlong.
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
    i += len;
  }
  return true;
}

// Gives the text as a quoted, escaped JSON string, leaving non-ASCII characters as UTF-8. The
// replace handler puts U+FFFD for invalid bytes, where the library's default would throw.
std::string dumpString(std::string_view s) {
  return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The spelling the key has in the file. Calls with the raw and the replaced
// spelling then reach the same value, before and after a reload.
std::string replaceInvalidUtf8(std::string_view key) {
  const json j = json::parse(dumpString(key), nullptr, false);
  return j.is_string() ? j.get<std::string>() : std::string();
}

// Unsigned is tested first because is_number_integer() is true for it as well, and a value above
// INT64_MAX read as int64_t would turn negative. So 2147483648 is refused in the first branch and
// -2147483648 is accepted in the second. A number with a fraction or exponent, even 1.0, is
// refused, and out is then left untouched.
bool readInt(const json& j, int& out) {
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(INT32_MAX)) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
  }
  return false;
}

// Integers are accepted because appendFloat() writes a whole value such as 1500 without a decimal
// point.
bool readFloat(const json& j, float& out) {
  if (j.is_number_unsigned()) {
    out = static_cast<float>(j.get<uint64_t>());
    return true;
  }
  if (j.is_number_integer()) {
    out = static_cast<float>(j.get<int64_t>());
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Above FLT_MAX by less than half a step still rounds to FLT_MAX; further
    // out would be infinity, which the writer never spells as a number.
    const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    // FLT_MAX is 2^128 - 2^104, so limit is 2^128 - 2^103, halfway to the next step. At that point
    // rounding would already go to infinity, hence >= and not >.
    if (!std::isfinite(d) || std::fabs(d) >= limit) return false;
    // Clamped by hand, so the result does not depend on how an out-of-range conversion behaves.
    if (std::fabs(d) > FLT_MAX) {
      out = d > 0 ? FLT_MAX : -FLT_MAX;
    } else {
      out = static_cast<float>(d);
    }
    return true;
  }
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    // Exactly "0x" and eight digits; upper-case digits are refused further down, so each bit
    // pattern has one accepted spelling.
    if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return false;
    uint32_t bits = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else {
        return false;
      }
      // Each digit pushes the earlier ones up by four bits, so eight digits fill the 32 bits
      // exactly.
      bits = bits << 4 | digit;
    }
    out = bitCast<float>(bits);
    return true;
  }
  return false;
}

// Fixed width, highest digit first, with leading zeros kept: value 0x1f with 4 digits uses shifts
// 12, 8, 4 and 0 and appends 001f.
void appendHex(std::string& out, uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Checks a token with the same reader load() uses, so a number accepted here is one the next start
// can read. The comparison is on bits because 0.0 == -0.0 would hide a lost sign.
bool readsBackAs(const std::string& token, float f) {
  const json j = json::parse(token, nullptr, false);
  float back = 0.0f;
  return readFloat(j, back) && bitCast<uint32_t>(back) == bitCast<uint32_t>(f);
}

// Shortest text first; nine significant digits always read back through a
// double, the bit pattern is the last resort.
void appendFloat(std::string& out, float f) {
  if (std::isfinite(f)) {
    char buf[64];
    auto r = toChars(buf, buf + sizeof buf, f);
    std::string token(buf, r.ptr);
    if (token == "-0") token = "-0.0";  // "-0" is the integer 0 in JSON
    if (readsBackAs(token, f)) {
      out += token;
      return;
    }
    r = toChars(buf, buf + sizeof buf, f, std::chars_format::general, 9);
    token.assign(buf, r.ptr);
    if (readsBackAs(token, f)) {
      out += token;
      return;
    }
  }
  // The quotes make it a JSON string, the form readFloat() decodes digit by digit; infinity and
  // NaN come straight here, as JSON has no number for them.
  out += "\"0x";
  appendHex(out, bitCast<uint32_t>(f), 8);
  out += '"';
}

// Members come out in map order, which for std::string keys is byte order. The caller chooses the
// separators: with "", "," and ":" the members a=1 and b=2 give "a":1,"b":2, while save() passes
// line breaks and indents for the same members.
template <class Map, class AppendValue>
void appendMembers(std::string& out, const Map& map, const char* first, const char* between,
                   const char* separator, AppendValue appendValue) {
  bool isFirst = true;
  for (const auto& [key, value] : map) {
    out += isFirst ? first : between;
    isFirst = false;
    out += dumpString(key);
    out += separator;
    appendValue(out, value);
  }
}

void appendIntValue(std::string& out, int v) { out += std::to_string(v); }

// Hashes a text rebuilt from the values, not the file's own text, so load() can repeat it from the
// maps it has parsed. Any change to how a key or value is spelled here changes the sum, and load()
// would then set existing files aside.
uint64_t checksumOf(const std::map<std::string, int, std::less<>>& ints,
                    const std::map<std::string, float, std::less<>>& floats) {
  std::string canon = "{\"ints\":{";
  appendMembers(canon, ints, "", ",", ":", appendIntValue);
  canon += "},\"floats\":{";
  appendMembers(canon, floats, "", ",", ":", appendFloat);
  canon += "}}";
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : canon) {
    // The cast keeps bytes above 0x7F from being sign-extended into the upper bits of h, which
    // would make the sum depend on whether char is signed.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r() fills our own struct; the static one behind localtime() could be overwritten by
  // another thread.
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// A function-local static, so it is ready even when another file's static initialiser asks for the
// store.
std::atomic<SettingsStore*>& installedStore() {
  static std::atomic<SettingsStore*> store{nullptr};
  return store;
}

}  // namespace

SettingsStore::FileOps& SettingsStore::posixFileOps() {
  static PosixFileOps ops;
  return ops;
}

SettingsStore::SettingsStore() : SettingsStore(Options{}) {}

SettingsStore::SettingsStore(Options options)
    : options_(std::move(options)), ops_(options_.fileOps ? options_.fileOps : &posixFileOps()) {
  // With no folder persistent_ stays false, which is what keeps the other functions away from the
  // disk.
  if (options_.dir.empty()) return;
  persistent_ = true;
  ops_->createDirectories(options_.dir);  // a failure shows at the first save
  load();
  // Started last, so load() has the maps to itself and needs no lock.
  if (options_.writerThread) writer_ = std::thread(&SettingsStore::writerLoop, this);
}

SettingsStore::~SettingsStore() {
  // Without a writer the last save runs here, at once, whatever the gather delay has left.
  if (persistent_ && !writer_.joinable()) {
    std::unique_lock lock(mutex_);
    savePass(lock);
    return;
  }
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Set under mutex_, so the writer cannot test stop_, miss the change and then sleep through
    // the notify. It makes one more savePass() before it returns, and join() waits for that.
    stop_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

// Parses into local maps and moves them into the store only after the checksum matches, so an
// early return leaves the store empty and never half loaded.
void SettingsStore::load() {
  const fs::path file = options_.dir / kFileName;
  std::string text;
  const int err = ops_->readFile(file, kMaxFileBytes, text);
  if (err == ENOENT) return;
  if (err != 0 && isTransientReadError(err)) {
    // The file may well be a good save that this run could not read: keep it
    // where it is and never write defaults over it.
    readFailed_ = true;
    return report("runfire: the settings file " + file.string() + " cannot be read (" + errorText(err) +
                  "); left as it is, and this run's progress will not be saved over it");
  }
  if (err != 0) return setAside("cannot be read: " + errorText(err));

  try {
    // With exceptions turned off, a syntax error comes back as a discarded value; the catch below
    // is for whatever else throws.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return setAside("not valid JSON");
    if (!doc.is_object()) return setAside("not a JSON object");
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormat) {
      return setAside("not a runfire settings file");
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != 1) {
      return setAside("unknown format version");
    }
    const auto ints = doc.find("ints");
    const auto floats = doc.find("floats");
    if (ints == doc.end() || !ints->is_object() || floats == doc.end() || !floats->is_object()) {
      return setAside("\"ints\" or \"floats\" missing");
    }
    IntMap loadedInts;
    for (const auto& [key, value] : ints->items()) {
      int v = 0;
      if (!readInt(value, v)) return setAside("\"" + key + "\" is not a 32-bit integer");
      loadedInts.emplace(key, v);
    }
    FloatMap loadedFloats;
    for (const auto& [key, value] : floats->items()) {
      float v = 0.0f;
      if (!readFloat(value, v)) return setAside("\"" + key + "\" is not a float");
      loadedFloats.emplace(key, v);
    }
    const auto checksum = doc.find("checksum");
    std::string expected;
    // Recomputed from the parsed values and compared as text, so a checksum in upper-case digits
    // does not match.
    appendHex(expected, checksumOf(loadedInts, loadedFloats), 16);
    if (checksum == doc.end() || !checksum->is_string() ||
        checksum->get_ref<const std::string&>() != expected) {
      return setAside("checksum does not match");
    }
    // version_ is not raised, so a freshly loaded store counts as saved and is not written back.
    ints_ = std::move(loadedInts);
    floats_ = std::move(loadedFloats);
  } catch (const std::exception& e) {
    setAside(std::string("cannot be read: ") + e.what());
  }
}

// Errors that say nothing about the file's contents: the next start may read
// it fine. Anything else (a folder, a file over the size limit, ...) is a
// file that can never load.
bool SettingsStore::isTransientReadError(int err) {
  switch (err) {
    case EIO:
    case EACCES:
    case EPERM:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EAGAIN:
    case EINTR:
    case EBUSY:
    case ETIMEDOUT:
    case ENOBUFS:
      return true;
    default:
      return false;
  }
}

void SettingsStore::setAside(const std::string& reason) {
  const fs::path file = options_.dir / kFileName;
  const std::string base = std::string(kFileName) + ".broken-" + timeStamp();
  std::string line = "runfire: the settings file " + file.string() + " is unreadable (" + reason + "); ";
  // The time stamp only resolves seconds, so files set aside within one second need a number.
  // exists() is asked first because renameFile() would replace a file already using that name.
  for (int n = 1; n <= 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (ops_->exists(options_.dir / name)) continue;
    const int err = ops_->renameFile(file, options_.dir / name);
    if (err == 0) {
      report(line + "kept it as " + name + " and started from defaults");
    } else {
      report(line + "could not set it aside (" + errorText(err) + "); started from defaults");
    }
    return;
  }
  report(line + "could not find a free name to set it aside; started from defaults");
}

// Returns true only for the first change of a burst; later ones just move lastWrite_, and the
// writer notices when its wait ends. With a gather delay of 100 ms and writes at 0 and 60 ms, it
// wakes at 100, finds the deadline now at 160 and waits again.
bool SettingsStore::markChanged() {
  ++version_;
  if (!persistent_) return false;
  const auto now = Clock::now();
  lastWrite_ = now;
  if (scheduled_) return false;
  scheduled_ = true;
  firstWrite_ = now;
  return true;
}

int SettingsStore::getInt(std::string_view key) const {
  std::string replaced;
  // key is pointed at replaced, which is declared outside the if so that it outlives the lookup. A
  // valid key skips this and is searched as a view, without building a string.
  if (!isValidUtf8(key)) key = replaced = replaceInvalidUtf8(key);
  std::lock_guard lock(mutex_);
  const auto it = ints_.find(key);
  return it == ints_.end() ? 0 : it->second;
}

float SettingsStore::getFloat(std::string_view key) const {
  std::string replaced;
  if (!isValidUtf8(key)) key = replaced = replaceInvalidUtf8(key);
  std::lock_guard lock(mutex_);
  const auto it = floats_.find(key);
  // A value that is not finite reads as absent, so every reader's fallback
  // for a missing key applies (a NaN life or coin total would break the rules
  // that compare with it).
  return it == floats_.end() || !std::isfinite(it->second) ? 0.0f : it->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
  // Called before mutex_ is taken, so an observer can read the store without a deadlock. It gets
  // the key as passed in, before invalid bytes are replaced.
  if (observer_) observer_(key, ValueType::Int);
  std::string replaced;
  if (!isValidUtf8(key)) key = replaced = replaceInvalidUtf8(key);
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    // One search serves both cases: lower_bound() gives either the entry itself or the place where
    // the new key belongs, which then serves as the insertion hint.
    const auto it = ints_.lower_bound(key);
    if (it != ints_.end() && it->first == key) {
      if (it->second == value) return;
      it->second = value;
    } else {
      ints_.emplace_hint(it, std::string(key), value);
    }
    wake = markChanged();
  }
  // Notified after the lock is released, so the woken writer does not at once block on mutex_.
  if (wake) wake_.notify_one();
}

void SettingsStore::setFloat(std::string_view key, float value) {
  if (observer_) observer_(key, ValueType::Float);
  std::string replaced;
  if (!isValidUtf8(key)) key = replaced = replaceInvalidUtf8(key);
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    const auto it = floats_.lower_bound(key);
    if (it != floats_.end() && it->first == key) {
      // Bitwise: -0.0 differs from 0.0, and a NaN equals itself.
      if (bitCast<uint32_t>(it->second) == bitCast<uint32_t>(value)) return;
      it->second = value;
    } else {
      floats_.emplace_hint(it, std::string(key), value);
    }
    // Reached only for a new key or changed bits, so rewriting an equal value neither raises
    // version_ nor delays the save.
    wake = markChanged();
  }
  if (wake) wake_.notify_one();
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<Entry> out;
  out.reserve(ints_.size() + floats_.size());
  auto i = ints_.begin();
  auto f = floats_.begin();
  // Merges the two sorted maps. Ints a, c and floats a, b come out as Int a, Float a, Float b, Int
  // c; the <= puts the Int first when the keys are equal.
  while (i != ints_.end() || f != floats_.end()) {
    if (f == floats_.end() || (i != ints_.end() && i->first <= f->first)) {
      out.push_back({i->first, ValueType::Int, i->second, 0.0f});
      ++i;
    } else {
      out.push_back({f->first, ValueType::Float, 0, f->second});
      ++f;
    }
  }
  return out;
}

bool SettingsStore::flush() {
  if (!persistent_) return true;
  std::unique_lock lock(mutex_);
  if (version_ == savedVersion_) return true;
  // Numbers this request. If a pass that saw 2 requests is already writing, it sets flushesDone_
  // to 2, so ticket 3 keeps waiting for the next pass, whose copy is taken after this call.
  const uint64_t ticket = ++flushRequests_;
  if (!writer_.joinable()) {
    savePass(lock);
    return lastSaveOk_;
  }
  wake_.notify_one();
  flushDone_.wait(lock, [&] { return flushesDone_ >= ticket; });
  return lastSaveOk_;
}

void SettingsStore::saveIfDue() {
  if (!persistent_ || writer_.joinable()) return;
  std::unique_lock lock(mutex_);
  const auto now = Clock::now();
  // With the default delays, writes at 0, 90 and 180 ms give min(180 + 100, 0 + 200) = 200 ms, so
  // steady writing cannot put the save off forever. A retry counts only while no save is
  // scheduled.
  if (scheduled_ ? now >= std::min(lastWrite_ + options_.gatherDelay, firstWrite_ + options_.maxGatherDelay)
                 : retryDue_ && now >= retryAt_)
    savePass(lock);
}

bool SettingsStore::hasUnsavedChanges() const {
  if (!persistent_) return false;
  std::lock_guard lock(mutex_);
  // Stays true while a pass is writing, because savedVersion_ moves only after save() succeeds.
  return version_ != savedVersion_;
}

uint64_t SettingsStore::diskWrites() const {
  std::lock_guard lock(mutex_);
  return diskWrites_;
}

// Holds mutex_ except while waiting or while savePass() writes the file.
void SettingsStore::writerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // An open flush request or stop_ skips the waiting. Otherwise each wait ends in continue, so a
    // spurious wake-up or a moved deadline is judged afresh.
    if (flushRequests_ == flushesDone_ && !stop_) {
      const auto now = Clock::now();
      if (scheduled_) {
        const auto due = std::min(lastWrite_ + options_.gatherDelay, firstWrite_ + options_.maxGatherDelay);
        if (now < due) {
          wake_.wait_until(lock, due);
          continue;
        }
      } else if (retryDue_) {
        if (now < retryAt_) {
          wake_.wait_until(lock, retryAt_);
          continue;
        }
      } else {
        wake_.wait(lock);
        continue;
      }
    }
    // Read before savePass(), which releases mutex_ for a while: if stop_ is set during the pass,
    // the loop must go round once more to save changes made in the meantime.
    const bool stopping = stop_;
    savePass(lock);
    if (stopping) return;
  }
}

void SettingsStore::savePass(std::unique_lock<std::mutex>& lock) {
  // Flush requests made up to here are answered by this pass: its snapshot
  // is taken after them.
  const uint64_t ticket = flushRequests_;
  // Cleared before the lock is released, so a setter that runs during the write schedules a save
  // of its own.
  scheduled_ = false;
  retryDue_ = false;
  bool ok = true;
  // Fails without planning a retry, so the writer does not wake again and again for a save it must
  // not make.
  if (readFailed_) {
    ok = false;  // the unread save stays as it is
  } else if (version_ != savedVersion_) {
    snapshotInts_ = ints_;  // reuses the snapshot's nodes where it can
    snapshotFloats_ = floats_;
    // Belongs to the copy just taken. If the copy is version 7 and a setter makes it 8 during the
    // write, savedVersion_ becomes 7 and the store still counts as unsaved.
    const uint64_t version = version_;
    // Getters and setters can go on during the disk work, since save() reads only the two copies.
    lock.unlock();
    ok = save(snapshotInts_, snapshotFloats_);
    lock.lock();
    if (ok) {
      savedVersion_ = version;
      ++diskWrites_;
    } else {
      retryDue_ = true;
      retryAt_ = Clock::now() + options_.retryDelay;
    }
  }
  lastSaveOk_ = ok;
  // Uses the ticket from the start of the pass and not flushRequests_, as a request made during
  // the write may cover changes the copy lacks. A failed pass answers its requests too; flush()
  // then returns lastSaveOk_.
  flushesDone_ = ticket;
  flushDone_.notify_all();
}

bool SettingsStore::save(const IntMap& ints, const FloatMap& floats) {
  // A member, so its buffer is reused from one save to the next.
  std::string& text = text_;
  text.clear();
  text += "{\n  \"format\": \"";
  text += kFormat;
  text += "\",\n  \"version\": 1,\n  \"ints\": {";
  appendMembers(text, ints, "\n    ", ",\n    ", ": ", appendIntValue);
  text += ints.empty() ? "}" : "\n  }";
  text += ",\n  \"floats\": {";
  appendMembers(text, floats, "\n    ", ",\n    ", ": ", appendFloat);
  text += floats.empty() ? "}" : "\n  }";
  text += ",\n  \"checksum\": \"";
  appendHex(text, checksumOf(ints, floats), 16);
  text += "\"\n}";

  const fs::path& dir = options_.dir;
  const fs::path file = dir / kFileName;
  const fs::path temp = dir / kTempName;
  const char* step = nullptr;
  int err = 0;
  bool replaced = false;
  int handle = -1;
  // Each step runs only when the ones before it returned 0, and step names the one that failed; a
  // null step at the end means the save is complete.
  if ((err = ops_->createDirectories(dir)) != 0) {
    step = "creating the folder";
  } else {
    // Always a new file: after a failed fsync the old one's pages may be lost.
    ops_->removeFile(temp);
    if ((err = ops_->openForWriting(temp, handle)) != 0) {
      step = "creating settings.json.tmp";
    } else if ((err = ops_->writeAll(handle, text)) != 0) {
      step = "writing settings.json.tmp";
      // The result of this close is dropped so that err keeps the error that stopped the save.
      ops_->closeFile(handle);
    } else if ((err = ops_->syncFile(handle)) != 0) {
      step = "flushing settings.json.tmp to disk";
      ops_->closeFile(handle);
    } else if ((err = ops_->closeFile(handle)) != 0) {
      step = "closing settings.json.tmp";
    } else if ((err = ops_->renameFile(temp, file)) != 0) {
      step = "renaming settings.json.tmp over settings.json";
    } else if ((err = ops_->syncDirectory(dir)) != 0) {
      step = "flushing the folder to disk";
      // The rename has already happened, so there is no temp file to remove, but the save still
      // counts as failed and is repeated.
      replaced = true;
    }
    if (step && !replaced) ops_->removeFile(temp);
  }

  if (!step) {
    if (failing_) report("runfire: settings saved to " + dir.string() + " again");
    failing_ = false;
    return true;
  }
  if (!failing_) {
    report("runfire: could not save settings to " + dir.string() + " (" + step + "): " + errorText(err) +
           (replaced ? "; the new save may not survive a crash, will retry"
                     : "; keeping the previous save, will retry"));
  }
  failing_ = true;
  return false;
}

void SettingsStore::report(const std::string& line) {
  if (options_.report) {
    options_.report(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

fs::path defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative path is ignored; it would make the folder depend on where the program was started.
  if (xdg && xdg[0] == '/') return fs::path(xdg) / "runfire";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
    home = h;
  } else {
    passwd pw{};
    passwd* found = nullptr;
    std::vector<char> buf(16384);
    // A missing entry also returns 0, with found left null, so both are tested. pw_dir points into
    // buf and is copied to home before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return {};
  return fs::path(home) / ".local" / "share" / "runfire";
}

SettingsStore& settings() {
  static SettingsStore memoryOnly;
  // Pairs with the release in installSettings(): a thread that sees the new pointer also sees the
  // finished store behind it.
  SettingsStore* store = installedStore().load(std::memory_order_acquire);
  return store ? *store : memoryOnly;
}

void installSettings(SettingsStore* store) { installedStore().store(store, std::memory_order_release); }

}  // namespace rf
