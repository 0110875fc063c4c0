#pragma once
// Reading the game's JSON files: scenes and templates, animation controllers,
// sound descriptions and the input settings all come through here.
//
// parseJson reads the text (comments allowed) and turns every failure of the
// JSON library into one line: a syntax error as "FILE:LINE:COLUMN: malformed
// JSON: reason", a number beyond what a double holds (1e999) as "FILE: PATH:
// number out of range (1e999)". Nothing thrown by the library leaves it.
//
// A JsonReader then walks the parsed value, collecting errors of the form
// "FILE: PATH: message", where PATH is the JSON path of the value
// ("layers[2].wave", "buttons.Jump.keys[1]"; empty for the top level). Its
// typed reads refuse what a data file must not give: a number of the wrong
// kind, outside the range asked for, or beyond the range of the type it is
// read into (an int above 2^31, a float above 3.4e38). The JSON library never
// produces NaN or infinities, and the range checks refuse them too.
//
// J is nlohmann::json, or nlohmann::ordered_json where a reader needs the
// keys in the order of the file. Logic thread or loader threads; a reader is
// used by one thread.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// The text with control characters written as \n, \r, \t or \xHH, so that
// a message holding what a file wrote stays on one line.
std::string oneLine(std::string_view s);
// 'text', for messages that quote what a file wrote; escaped as oneLine.
std::string inQuotes(std::string_view s);
// A number as messages show it: 0.25, 1e+06, 3.
std::string formatNumber(double v);
// The JSON path of a member ("a.b", or "b" at the top level) or of an
// element ("a[3]"); control characters of a key are escaped as inQuotes does.
std::string jsonPath(std::string_view path, std::string_view key);
std::string jsonPath(std::string_view path, size_t index);

bool readTextFile(const std::string& path, std::string& out, std::string& error);
// One message per line, for loaders that report every broken file.
std::string joinLines(const std::vector<std::string>& lines);

// Parses JSON with comments into out. On failure returns false, leaves out
// as it was and sets error to one line naming the file (see above). With
// duplicates given, a key written twice in one object is put there as
// "FILE: PATH: \"key\" is written twice" (the parsed value keeps the last).
template <class J>
bool parseJson(std::string_view text, const std::string& fileName, J& out, std::string& error,
               std::vector<std::string>* duplicates = nullptr);
// parseJson for nlohmann::json, without the duplicate check.
bool parseJsonText(std::string_view text, const std::string& fileName, nlohmann::json& out,
                   std::string& error);

// "unknown key (the known ones are a, b and c)".
std::string unknownKeyMessage(const std::vector<std::string_view>& known);

// Why a value is not what a field wants, or "" when it is (and out is set).
// These are the checks every reader of the game's files makes, in one place.
template <class J>
std::string numberProblem(const J& v, double lo, double hi, double& out) {
  if (!v.is_number()) return std::string("expected a number, got ") + v.type_name();
  double d = v.template get<double>();
  if (!(d >= lo && d <= hi))
    return formatNumber(d) + " is out of range (" + formatNumber(lo) + " to " + formatNumber(hi) + ")";
  out = d;
  return {};
}
template <class J>
std::string integerProblem(const J& v, long long lo, long long hi, long long& out) {
  if (!v.is_number_integer()) return std::string("expected an int, got ") + v.type_name();
  if (v.is_number_unsigned() && (hi < 0 || v.template get<uint64_t>() > static_cast<uint64_t>(hi)))
    return v.dump() + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
  long long i = v.template get<long long>();
  if (i < lo || i > hi)
    return std::to_string(i) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
  out = i;
  return {};
}
template <class J>
std::string boolProblem(const J& v, bool& out) {
  if (!v.is_boolean()) return std::string("expected a bool, got ") + v.type_name();
  out = v.template get<bool>();
  return {};
}
template <class J>
std::string stringProblem(const J& v, std::string& out) {
  if (!v.is_string()) return std::string("expected a string, got ") + v.type_name();
  out = v.template get<std::string>();
  return {};
}
// Any number a float holds (finite, at most FLT_MAX in size).
template <class J>
std::string floatProblem(const J& v, float& out) {
  double d = 0;
  std::string why = numberProblem(v, -static_cast<double>(FLT_MAX), FLT_MAX, d);
  if (why.empty()) out = static_cast<float>(d);
  return why;
}

template <class J = nlohmann::json>
class JsonReader {
 public:
  // At most maxErrors errors are kept; a reader that stops at its first
  // error passes 1.
  explicit JsonReader(std::string fileName, size_t maxErrors = 100)
      : file_(std::move(fileName)), maxErrors_(maxErrors) {}

  const std::string& file() const { return file_; }
  bool ok() const { return errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  std::string errorText() const { return joinLines(errors_); }

  // Adds "FILE: PATH: message" ("FILE: message" at the top level). Returns
  // false, so that a read can end with `return r.fail(...)`.
  bool fail(std::string_view path, const std::string& message) {
    if (errors_.size() < maxErrors_)
      errors_.push_back(file_ + ": " + oneLine((path.empty() ? "" : std::string(path) + ": ") + message));
    return false;
  }

  bool object(const J& v, std::string_view path) {
    return v.is_object() || fail(path, std::string("expected an object, got ") + v.type_name());
  }
  bool array(const J& v, std::string_view path, const char* of) {
    return v.is_array() || fail(path, std::string("expected an array of ") + of + ", got " + v.type_name());
  }
  // Every key of obj must be one of the allowed ones; each other key is
  // reported at its own path. False if any was unknown.
  bool onlyKeys(const J& obj, std::initializer_list<std::string_view> allowed, std::string_view path) {
    bool good = true;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (std::string_view a : allowed) known = known || a == it.key();
      if (!known) good = unknownKey(jsonPath(path, it.key()), allowed);
    }
    return good;
  }
  // Reports the key at path as unknown, naming the known ones.
  bool unknownKey(std::string_view path, std::initializer_list<std::string_view> known) {
    return unknownKey(path, std::vector<std::string_view>(known));
  }
  bool unknownKey(std::string_view path, const std::vector<std::string_view>& known) {
    return fail(path, unknownKeyMessage(known));
  }

  // ---- values
  bool number(const J& v, std::string_view path, double lo, double hi, double& out) {
    std::string why = numberProblem(v, lo, hi, out);
    return why.empty() || fail(path, why);
  }
  bool number(const J& v, std::string_view path, double lo, double hi, float& out) {
    double d = 0;
    if (!number(v, path, lo, hi, d)) return false;
    out = static_cast<float>(d);
    return true;
  }
  bool finiteFloat(const J& v, std::string_view path, float& out) {
    std::string why = floatProblem(v, out);
    return why.empty() || fail(path, why);
  }
  bool integer(const J& v, std::string_view path, long long lo, long long hi, int& out) {
    long long i = 0;
    std::string why = integerProblem(v, std::max<long long>(lo, std::numeric_limits<int>::min()),
                                     std::min<long long>(hi, std::numeric_limits<int>::max()), i);
    if (!why.empty()) return fail(path, why);
    out = static_cast<int>(i);
    return true;
  }
  bool boolean(const J& v, std::string_view path, bool& out) {
    std::string why = boolProblem(v, out);
    return why.empty() || fail(path, why);
  }
  bool string(const J& v, std::string_view path, std::string& out) {
    std::string why = stringProblem(v, out);
    return why.empty() || fail(path, why);
  }

  // ---- optional members of an object: absent leaves out as it is
  bool number(const J& obj, const char* key, double& out, std::string_view path, double lo, double hi) {
    auto it = obj.find(key);
    return it == obj.end() || number(*it, jsonPath(path, key), lo, hi, out);
  }
  bool integer(const J& obj, const char* key, int& out, std::string_view path, long long lo, long long hi) {
    auto it = obj.find(key);
    return it == obj.end() || integer(*it, jsonPath(path, key), lo, hi, out);
  }
  bool boolean(const J& obj, const char* key, bool& out, std::string_view path) {
    auto it = obj.find(key);
    return it == obj.end() || boolean(*it, jsonPath(path, key), out);
  }
  // A member that must be there and be a string.
  bool requiredString(const J& obj, std::string_view path, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return fail(jsonPath(path, key), "missing");
    return string(*it, jsonPath(path, key), out);
  }

 private:
  std::string file_;
  size_t maxErrors_;
  std::vector<std::string> errors_;
};

}  // namespace rf
