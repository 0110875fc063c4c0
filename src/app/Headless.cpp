#include "app/Headless.h"

#include <cstdio>

#include "app/Session.h"
#include "platform/DrawList.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"

namespace rf {

namespace {
constexpr long kDefaultFrames = 600;

// The settings screen's changes, written into the --settings file.
class HeadlessPrefs final : public PlayerPrefs {
 public:
  explicit HeadlessPrefs(std::string file) : file_(std::move(file)) {}

 protected:
  void changed(const Bindings::Button* button) override {
    if (file_.empty()) return;
    std::string error;
    bool ok = true;
    if (button) {
      Bindings::Edit edit = [](std::string_view t, const void* p, std::string* e) {
        return Bindings::withButton(t, *static_cast<const Bindings::Button*>(p), e);
      };
      ok = Bindings::rewriteFile(file_, edit, button, error);
    } else {
      const float v[2] = {musicVolume(), effectsVolume()};
      Bindings::Edit edit = [](std::string_view t, const void* p, std::string* e) {
        const float* v = static_cast<const float*>(p);
        return Bindings::withVolumes(t, v[0], v[1], e);
      };
      ok = Bindings::rewriteFile(file_, edit, v, error);
    }
    if (!ok) std::fprintf(stderr, "runfire: %s\n", error.c_str());
  }

 private:
  std::string file_;
};
}  // namespace

int runHeadless(const Options& o, const RunStart& start) {
  // The headless screen is the UI's reference size, which the drawing model
  // assumes anyway; Input knows it too, so the mouse's left-half rule and
  // the game's swipes read the same screen as on the desktop.
  input().setScreenSize(static_cast<int>(UiCanvas::kReferenceWidth),
                        static_cast<int>(UiCanvas::kReferenceHeight));
  HeadlessPrefs prefs(o.settingsFile);
  if (!o.settingsFile.empty()) {
    auto read = Bindings::loadFile(o.settingsFile);
    if (auto* e = std::get_if<std::string>(&read)) {
      std::fprintf(stderr, "runfire: %s\n", e->c_str());
      return 2;
    }
    const Bindings& b = std::get<Bindings>(read);
    prefs.reset(b.musicVolume(), b.effectsVolume(), b.window().fullscreen);
    prefs.resetBindings(b);
  }
  installPlayerPrefs(&prefs);
  struct Uninstall {
    ~Uninstall() { installPlayerPrefs(nullptr); }
  } uninstall;

  Session session(o);
  RunLoop loop(o, start, session, nullptr, true, RunLoop::fixedLength(o, start.script, kDefaultFrames));
  if (!loop.openRecord()) return 2;
  std::string error;
  if (!session.start(start.scene, start.seed, error)) {
    std::fprintf(stderr, "runfire: %s\n", error.c_str());
    return 1;
  }
  // Nothing is shown here; the UI's hit targets are still built.
  if (DrawSystem* ds = session.world().system<DrawSystem>()) ds->setBuildsItems(false);
  const int code = loop.run();
  return session.finish() || code != 0 ? code : kExitNotSaved;
}

}  // namespace rf
