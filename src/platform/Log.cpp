/*
 * Routes each log line to one process-wide sink, or to stderr while that is empty.
 */
#include "platform/Log.h"

#include <cstdio>

namespace rf {

namespace {
std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}
}  // namespace

void debugLog(std::string_view line) {
  if (sink()) {
    sink()(line);
    return;
  }
  std::fprintf(stderr, "log: %.*s\n", static_cast<int>(line.size()), line.data());
}

void setLogSink(std::function<void(std::string_view)> s) { sink() = std::move(s); }

LogCapture::LogCapture() {
  setLogSink([this](std::string_view l) { lines_.emplace_back(l); });
}
// The sink captured this, so it must go first; stderr returns, not an earlier sink.
LogCapture::~LogCapture() { setLogSink({}); }

}  // namespace rf
