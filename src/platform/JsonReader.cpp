#include "platform/JsonReader.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace rf {

std::string oneLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string inQuotes(std::string_view s) { return "'" + oneLine(s) + "'"; }

std::string formatNumber(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string jsonPath(std::string_view path, std::string_view key) {
  return path.empty() ? oneLine(key) : std::string(path) + "." + oneLine(key);
}

std::string jsonPath(std::string_view path, size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string unknownKeyMessage(const std::vector<std::string_view>& known) {
  std::string list;
  for (size_t n = 0; n < known.size(); ++n) {
    list += n == 0 ? "" : n + 1 == known.size() ? " and " : ", ";
    list += known[n];
  }
  return "unknown key (the known ones are " + list + ")";
}

bool readTextFile(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

namespace {

// Follows the parser through the document, so that a duplicate key or a
// number the library cannot hold is reported with its JSON path.
template <class J>
class PathTracker {
 public:
  explicit PathTracker(bool findDuplicates) : findDuplicates_(findDuplicates) {}

  bool operator()(int, typename J::parse_event_t event, J& parsed) {
    using E = typename J::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        enterValue();
        frames_.push_back(Frame{event == E::array_start, -1, {}, {}});
        break;
      case E::key: {
        Frame& f = frames_.back();
        f.key = parsed.template get<std::string>();
        if (findDuplicates_ && !f.keys.insert(f.key).second)
          duplicates_.push_back((parentPath().empty() ? "top level" : parentPath()) + ": \"" +
                                oneLine(f.key) + "\" is written twice");
        break;
      }
      case E::value:
        enterValue();
        break;
      case E::object_end:
      case E::array_end:
        frames_.pop_back();
        break;
    }
    return true;
  }

  const std::vector<std::string>& duplicates() const { return duplicates_; }

  // The path of the value the parser is reading now (it has not been
  // counted yet when it fails).
  std::string currentPath() const {
    std::string out = parentPath();
    if (frames_.empty()) return out;
    const Frame& f = frames_.back();
    return f.isArray ? jsonPath(out, static_cast<size_t>(f.index + 1)) : jsonPath(out, f.key);
  }

 private:
  struct Frame {
    bool isArray;
    int index;
    std::string key;
    std::set<std::string> keys;
  };

  void enterValue() {
    if (!frames_.empty() && frames_.back().isArray) ++frames_.back().index;
  }

  // The path of the innermost open object or array.
  std::string parentPath() const {
    std::string out;
    for (size_t i = 0; i + 1 < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      out = f.isArray ? jsonPath(out, static_cast<size_t>(f.index)) : jsonPath(out, f.key);
    }
    return out;
  }

  bool findDuplicates_;
  std::vector<Frame> frames_;
  std::vector<std::string> duplicates_;
};

// Line and column (both from 1, the column in bytes) of the character at a
// parser's byte count: the parser counts the characters it read, the last one
// being the culprit (one past the end when the text stopped too early).
std::pair<size_t, size_t> lineAndColumn(std::string_view text, size_t bytesRead) {
  size_t before = std::min(bytesRead > 0 ? bytesRead - 1 : 0, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < before; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, std::max(bytesRead, lineStart + 1) - lineStart};
}

// The library's reason without its own "[json.exception...] parse error at
// line L, column C: " prefix, which would repeat what the message says.
std::string parseReason(const std::string& what) {
  if (size_t p = what.find("syntax error"); p != std::string::npos) return what.substr(p);
  if (size_t p = what.find("] "); p != std::string::npos) return what.substr(p + 2);
  return what;
}

}  // namespace

template <class J>
bool parseJson(std::string_view text, const std::string& fileName, J& out, std::string& error,
               std::vector<std::string>* duplicates) {
  PathTracker<J> tracker(duplicates != nullptr);
  try {
    J parsed = J::parse(text.begin(), text.end(), std::ref(tracker), /*allow_exceptions=*/true,
                        /*ignore_comments=*/true);
    out = std::move(parsed);
  } catch (const nlohmann::json::parse_error& e) {
    auto [line, column] = lineAndColumn(text, e.byte);
    error = fileName + ":" + std::to_string(line) + ":" + std::to_string(column) +
            ": malformed JSON: " + parseReason(e.what());
    return false;
  } catch (const nlohmann::json::out_of_range& e) {
    // 406: a number beyond a double; the message quotes it.
    std::string what = e.what(), number;
    if (size_t q = what.find('\''); q != std::string::npos && what.back() == '\'')
      number = " (" + what.substr(q + 1, what.size() - q - 2) + ")";
    std::string path = tracker.currentPath();
    error = fileName + ": " + (path.empty() ? "" : path + ": ") + "number out of range" + number;
    return false;
  } catch (const std::exception& e) {
    error = fileName + ": malformed JSON: " + parseReason(e.what());
    return false;
  }
  if (duplicates)
    for (const std::string& d : tracker.duplicates()) duplicates->push_back(fileName + ": " + d);
  return true;
}

template bool parseJson<nlohmann::json>(std::string_view, const std::string&, nlohmann::json&, std::string&,
                                        std::vector<std::string>*);
template bool parseJson<nlohmann::ordered_json>(std::string_view, const std::string&, nlohmann::ordered_json&,
                                                std::string&, std::vector<std::string>*);

bool parseJsonText(std::string_view text, const std::string& fileName, nlohmann::json& out,
                   std::string& error) {
  return parseJson(text, fileName, out, error);
}

}  // namespace rf
