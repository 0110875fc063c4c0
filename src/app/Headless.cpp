#include "app/Headless.h"

#include <cstdio>

#include "app/Session.h"

namespace rf {

namespace {
constexpr long kDefaultFrames = 600;
}  // namespace

int runHeadless(const Options& o, const RunStart& start) {
  Session session(o);
  RunLoop loop(o, start, session, nullptr, true, RunLoop::fixedLength(o, start.script, kDefaultFrames));
  if (!loop.openRecord()) return 2;
  std::string error;
  if (!session.start(start.scene, start.seed, error)) {
    std::fprintf(stderr, "runfire: %s\n", error.c_str());
    return 1;
  }
  return loop.run();
}

}  // namespace rf
