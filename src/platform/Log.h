#pragma once
// The debug log. Lines go to stderr (prefixed "log: ") unless a sink is
// installed; tests install one to read what the game logged.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

void debugLog(std::string_view line);
// Replaces the sink; an empty function restores stderr.
void setLogSink(std::function<void(std::string_view)> sink);

// Collects log lines while alive (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace rf
