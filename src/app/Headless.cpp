#include "app/Headless.h"

#include <cstdio>

#include "app/Session.h"
#include "platform/DrawList.h"
#include "platform/Drawing.h"
#include "platform/Input.h"

namespace rf {

namespace {
constexpr long kDefaultFrames = 600;
}  // namespace

int runHeadless(const Options& o, const RunStart& start) {
  // The headless screen is the UI's reference size, which the drawing model
  // assumes anyway; Input knows it too, so the mouse's left-half rule and
  // the game's swipes read the same screen as on the desktop.
  input().setScreenSize(static_cast<int>(UiCanvas::kReferenceWidth),
                        static_cast<int>(UiCanvas::kReferenceHeight));
  Session session(o);
  RunLoop loop(o, start, session, nullptr, true, RunLoop::fixedLength(o, start.script, kDefaultFrames));
  if (!loop.openRecord()) return 2;
  std::string error;
  if (!session.start(start.scene, start.seed, error)) {
    std::fprintf(stderr, "runfire: %s\n", error.c_str());
    return 1;
  }
  // Nothing shows the world here; the UI's hit targets are still built.
  if (DrawSystem* ds = session.world().system<DrawSystem>()) ds->setBuildsWorldItems(false);
  const int code = loop.run();
  return session.finish() || code != 0 ? code : kExitNotSaved;
}

}  // namespace rf
