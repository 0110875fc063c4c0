/*
 * Loads the settings file, rewrites it on disk and answers which buttons an input drives.
 * loadFile() passes the file's text to read() and logs what was wrong in it. The lookups search
 * three tables derived from buttons_, so buildLookups() has to run after any change to the
 * buttons, as setKeys() does. rewriteFile() works on the file's text alone and touches no Bindings
 * object.
 */
#include "platform/Bindings.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Log.h"

namespace rf {

char Bindings::lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool Bindings::equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::variant<Bindings, std::string> Bindings::loadFile(const std::filesystem::path& path) {
  std::string name = path.string();
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    if (errno == ENOENT) return defaults();
    return name + ": cannot open: " + std::strerror(errno);
  }
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  bool failed = std::ferror(f) != 0;
  // Saved at once, because fclose may overwrite errno before the message is made.
  int readErrno = errno;
  std::fclose(f);
  if (failed) return name + ": cannot read: " + std::strerror(readErrno);
  Bindings b = read(text, name);
  for (const std::string& p : b.problems_) debugLog(p + " (the default is kept)");
  return b;
}

const Bindings::Button* Bindings::findButton(std::string_view name) const {
  for (const Button& b : buttons_)
    if (b.name == name) return &b;
  return nullptr;
}

bool Bindings::setKeys(std::string_view name, std::vector<std::string> keys) {
  for (Button& b : buttons_) {
    if (b.name != name) continue;
    b.keys = std::move(keys);
    // The tables hold copies of the key names, so without this the old keys would go on driving
    // the button.
    buildLookups();
    return true;
  }
  return false;
}

bool Bindings::rewriteFile(const std::filesystem::path& path, Edit edit, const void* what,
                           std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to a plain file is refused too. A missing
  // file also ends here: this function never creates one.
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
    error = path.string() + ": not a plain file; the change is not remembered";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path.string() + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  const bool readFailed = std::ferror(f) != 0;
  std::fclose(f);
  if (readFailed) {
    error = path.string() + ": cannot read";
    return false;
  }
  std::string why;
  // An empty result is the edit's only sign of failure, so an edit cannot be used to empty the
  // file.
  const std::string out = edit(text, what, &why);
  if (out.empty()) {
    error = path.string() + ": " + why + "; the change is not remembered";
    return false;
  }
  fs::path tmp = path;
  tmp += ".new";
  fs::remove(tmp, ec);  // a leftover of an interrupted write (a link there is removed, never followed)
  // O_EXCL makes the open fail if something has appeared at this name since the remove.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < out.size();) {
    // write may take only part of the data, so done moves on by what was accepted. An interrupted
    // call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
    const ssize_t k = ::write(fd, out.data() + done, out.size() - done);
    if (k < 0 && errno == EINTR) continue;
    ok = k > 0;
    if (ok) done += static_cast<size_t>(k);
  }
  // Some write errors are reported only by close, so it must succeed before the rename replaces
  // the old file.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) {
    fs::rename(tmp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    error = path.string() + ": cannot write; the change is not remembered";
  }
  return ok;
}

void Bindings::buildLookups() {
  byKey_.clear();
  byMouse_.clear();
  byGamepad_.clear();
  auto add = [](std::vector<Lookup>& table, const std::string& input, const std::string& button) {
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const Lookup& l) { return equalsIgnoringCase(l.input, input); });
    if (it == table.end()) {
      table.push_back(Lookup{input, {}});
      it = table.end() - 1;
    }
    // A button that lists the same key twice, or as "w" and "W", is still entered once. With the
    // defaults, "Up" ends as one entry holding Jump and MenuUp.
    if (std::find(it->buttons.begin(), it->buttons.end(), button) == it->buttons.end())
      it->buttons.push_back(button);
  };
  for (const Button& b : buttons_) {
    for (const std::string& k : b.keys) add(byKey_, k, b.name);
    for (const std::string& m : b.mouse) add(byMouse_, m, b.name);
    for (const std::string& g : b.gamepad) add(byGamepad_, g, b.name);
  }
}

// The span points into the table passed in, so that table must be a member that stays put, not a
// temporary.
std::span<const std::string> Bindings::lookup(const std::vector<Lookup>& table, std::string_view input) {
  for (const Lookup& l : table)
    if (equalsIgnoringCase(l.input, input)) return l.buttons;
  return {};
}

std::span<const std::string> Bindings::buttonsForKey(std::string_view keyName) const {
  return lookup(byKey_, keyName);
}

std::span<const std::string> Bindings::buttonsForMouse(std::string_view mouseButton) const {
  return lookup(byMouse_, mouseButton);
}

std::span<const std::string> Bindings::buttonsForGamepad(std::string_view gamepadInput) const {
  return lookup(byGamepad_, gamepadInput);
}

}  // namespace rf
