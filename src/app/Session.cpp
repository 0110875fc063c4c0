/*
 * Carries one run of the game from its data check to its last save. Session::start installs the
 * settings store and the rewarded video for the rest of the program, seeds the random source, has
 * checkAllData load the asset folder, and only then loads the first scene. Between frames, apply
 * turns script actions into input, component operations or scene requests, while checksum, report
 * and brokenInvariant read the same world, run values and settings without changing them. These
 * all need the world that start creates and finish destroys, so they belong between those two
 * calls. The free functions in the unnamed namespaces walk object trees for them.
 */
#include "app/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/Animator.h"
#include "platform/Art.h"
#include "platform/Bindings.h"
#include "platform/Body.h"
#include "platform/DataFile.h"
#include "platform/Input.h"
#include "platform/JsonReader.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/RunState.h"
#include "platform/Sound.h"
#include "platform/Synth.h"
#include "progress/ControlarGUI.h"
#include "progress/LevelTable.h"

namespace rf {

namespace fs = std::filesystem;

namespace {

// Lists the files directly in dir with exactly this extension, dot included. A missing or
// unreadable folder gives an empty list rather than an exception, because the errors go to ec and
// end the loop.
std::vector<fs::path> filesOf(const fs::path& dir, std::string_view extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == extension) files.push_back(it->path());
  // Directory iteration has no specified order; sorting keeps the problem lines in the same order
  // on each machine.
  std::sort(files.begin(), files.end());
  return files;
}

// Collects problem lines, each once: a template that fails (a cycle, a broken
// instance) is reported by every file that reaches it, and one line says it.
class Problems {
 public:
  // Splits text at newlines, so one call may carry several problems. Blank lines are dropped, the
  // last line needs no newline, and an empty text adds nothing, which lets callers pass on a
  // result without testing it. Of the lines that share a key, the first is the one kept, in its
  // own wording.
  void add(const std::string& text) {
    size_t from = 0;
    while (from < text.size()) {
      size_t nl = text.find('\n', from);
      if (nl == std::string::npos) nl = text.size();
      std::string line = text.substr(from, nl - from);
      if (!line.empty() && seen_.insert(cycleKey(line)).second) out_ += line + "\n";
      from = nl + 1;
    }
  }
  const std::string& text() const { return out_; }

 private:
  // A template cycle is met from each template in it, each time worded from
  // that template: its names, sorted, make it one problem.
  static std::string cycleKey(const std::string& line) {
    // For example, "refers to itself (A -> B -> A)" and "refers to itself (B -> A -> B)" both give
    // the names A and B once the repeated end is dropped and the rest sorted, so both have the key
    // "cycle:A\nB\n". Whatever stands before the phrase does not enter the key. A line without the
    // phrase, or without a closing bracket at its end, is its own key.
    size_t at = line.find("refers to itself (");
    if (at == std::string::npos || line.back() != ')') return line;
    // 18 is the length of the phrase searched for, its opening bracket included; the 19 also takes
    // off the closing bracket. Rewording the message where it is produced means changing the
    // phrase and both numbers here.
    std::string chain = line.substr(at + 18, line.size() - at - 19);
    std::vector<std::string> names;
    for (size_t from = 0;;) {
      size_t arrow = chain.find(" -> ", from);
      // For the last name arrow is npos, and substr cuts the oversized length down to what is left
      // of the chain.
      names.push_back(chain.substr(from, arrow - from));
      if (arrow == std::string::npos) break;
      from = arrow + 4;
    }
    if (names.size() > 1) names.pop_back();  // the first again
    std::sort(names.begin(), names.end());
    std::string key = "cycle:";
    for (const std::string& n : names) key += n + "\n";
    return key;
  }

  // Holds the keys from cycleKey, not the printed lines; the two differ only for cycles. A cycle's
  // key contains newlines, which a single line cannot, so it never matches an ordinary problem.
  std::set<std::string> seen_;
  std::string out_;
};

}  // namespace

// Goes on after each failure, so one call gathers the problems of all the files. The string error
// is reused throughout and is read only straight after a call that failed.
std::string checkAllData(const std::string& assetRoot, const std::string& settingsFile) {
  Problems problems;
  const fs::path root(assetRoot);
  std::string error;

  // A folder without pictures (a test's, a tool's) has nothing to check there.
  std::error_code ec;
  PictureStore pictures;
  if (fs::is_directory(root / "art", ec) && !pictures.load(assetRoot, error)) problems.add(error);
  for (const fs::path& f : filesOf(root / "sound", ".json")) {
    std::string text;
    // The parsed recipe is thrown away; only whether it parses matters here.
    SoundRecipe recipe;
    if (!readTextFile(f.string(), text, error) || !parseSound(text, f.string(), recipe, error))
      problems.add(error);
  }
  // The controller is loaded by name from the asset root, not by path: animations/hero.json is
  // asked for as "hero".
  for (const fs::path& f : filesOf(root / "animations", ".json"))
    if (!AnimatorController::load(assetRoot, f.stem().string(), error)) problems.add(error);

  // Templates and scenes are built in a world of their own, so nothing made by the check ends up
  // in the world that will be played.
  World scratch;
  scratch.setAssetRoot(assetRoot);
  std::vector<fs::path> files;
  for (const char* dir : {"resources", "templates", "scenes"})
    for (fs::path& f : filesOf(root / dir, ".json")) files.push_back(std::move(f));
  // Sorted by whole path, which puts resources first, then scenes, then templates, whatever the
  // order of the folder names in the loop above.
  std::sort(files.begin(), files.end());
  std::string hudScene;  // a scene whose display reads the level table, and the display's boss lists
  // The sizes are copied out because the display itself is destroyed with its scene, long before
  // the level table is read.
  size_t hudRobots = 0, hudDragons = 0;
  for (const fs::path& f : files) {
    if (f.parent_path().filename() == "scenes") {
      std::vector<GameObject*> roots;
      if (!buildSceneFile(scratch, f.string(), roots, error)) problems.add(error);
      // Runs after a failed build too, so whatever roots it handed back are removed. The display
      // must be looked up before its root is destroyed, and destroying at once keeps one scene's
      // objects from being around when the next is built. Only the first display found is
      // remembered; later scenes do not replace it.
      for (GameObject* r : roots) {
        if (ControlarGUI* hud = r->getComponentInChildren<ControlarGUI>(); hud && hudScene.empty()) {
          hudScene = f.string();
          hudRobots = hud->inimigoRobô.size();
          hudDragons = hud->drag.size();
        }
        scratch.destroyImmediate(*r);
      }
    } else if (!scratch.loadTemplate(f.stem().string())) {
      problems.add(scratch.lastError());
    }
  }

  // The level table when there is one, and always for a folder with a display.
  const std::string levels = levelTablePath(assetRoot);
  // With neither a table nor a display there is nothing to check. A table without a display is
  // only read; the comparison with the boss lists also needs the sizes taken from a scene.
  if (fs::exists(levels, ec) || !hudScene.empty()) {
    LevelTable table;
    if (!fs::exists(levels, ec))
      problems.add(levels + ": no level table; the display (ControlarGUI) of " + hudScene + " needs one");
    else if (!readLevelTable(levels, table, error))
      problems.add(error);
    else if (!hudScene.empty())
      problems.add(missingBossTemplates(table, levels, hudRobots, hudDragons, hudScene));
  }

  if (!settingsFile.empty() && fs::exists(settingsFile, ec)) {
    std::string text;
    if (!readTextFile(settingsFile, text, error)) {
      problems.add(error);
    } else {
      // Reading the bindings gives an object even when entries are bad, and it carries its own
      // list of problems, so there is no failure result to test.
      Bindings bindings = Bindings::read(text, settingsFile);
      for (const std::string& p : bindings.problems()) problems.add(p);
    }
  }
  return problems.text();
}

// The part before the first slash names the top object and all the rest goes to findChild:
// "Canvas/Menu/Play" looks for "Canvas", then for "Menu/Play" under it. A descendant that is
// inactive, itself or through a parent, counts as not found, so a script cannot click a hidden
// button.
GameObject* findByPath(World& world, std::string_view path) {
  size_t slash = path.find('/');
  GameObject* top = world.findObject(path.substr(0, slash));
  if (!top || slash == std::string_view::npos) return top;
  GameObject* o = top->findChild(path.substr(slash + 1));
  return o && o->activeInHierarchy() ? o : nullptr;
}

Session::Session(const Options& options, SettingsStore::FileOps* storeFiles)
    : options_(options), storeFiles_(storeFiles) {}

// The store and the video are uninstalled only after finish has destroyed the world, since objects
// may still write settings while they go. The members they point to are destroyed after this body,
// so no installed pointer is left dangling.
Session::~Session() {
  finish();
  installSettings(nullptr);
  installRewardedVideo(nullptr);
}

// The flags make the second call, usually the destructor's, return the first answer without
// another save or message. A session whose start was never called has no store and counts as
// saved.
bool Session::finish() {
  if (finished_) return saved_;
  finished_ = true;
  // Must come before the flush, or what the objects write as they are destroyed would miss the
  // last save. From here on world_ is null, so world(), apply, checksum and report may no longer
  // be used.
  world_.reset();
  if (!settings_ || settings_->flush()) return true;
  saved_ = false;
  std::fprintf(stderr,
               "runfire: exiting without saving this run's progress to %s; the previous save is kept\n",
               settings_->dir().string().c_str());
  return false;
}

// The order matters: the store and the video are installed before any world exists, so code run
// while data or scenes load finds them in place. After a failure the session can still be finished
// or destroyed as usual.
bool Session::start(const std::string& firstScene, uint64_t seed, std::string& error) {
  SettingsStore::Options so;
  so.dir = options_.dataDir.empty() ? defaultDataDir() : fs::path(options_.dataDir);
  so.fileOps = storeFiles_;
  settings_ = std::make_unique<SettingsStore>(so);
  installSettings(settings_.get());

  if (options_.video) video_.setDefaultResult(*options_.video);
  // Comes second on purpose: when both options are given, the failure wins over the chosen result.
  if (options_.videoFails) video_.setDefaultResult(VideoResult::Failed);
  installRewardedVideo(&video_);

  Random::seed(seed);
  world_ = std::make_unique<World>();
  if (!options_.assets.empty()) world_->setAssetRoot(options_.assets);
  // No settings file is passed, so the bindings are not checked here.
  std::string problems = checkAllData(world_->assetRoot());
  if (!problems.empty()) {
    error = "the game data is broken:\n" + problems;
    return false;
  }
  // Saves at each scene change. The result is not looked at, so a failed save does not stop the
  // game; finish is what reports one. The hook uses this and settings_, so the world must not
  // outlive the session's store.
  world_->onSceneChanged = [this](const std::string&) { settings_->flush(); };
  if (!world_->loadSceneNow(firstScene)) {
    error = world_->lastError();
    return false;
  }
  return true;
}

void Session::apply(const ScriptAction& a) {
  Input& in = input();
  switch (a.kind) {
    case ScriptActionKind::Press:
      in.pressButton(a.name);
      break;
    case ScriptActionKind::Release:
      in.releaseButton(a.name);
      break;
    case ScriptActionKind::Key:
      // While the settings screen waits for a key, the key goes to it alone and presses no button.
      // Otherwise it is a tap: each button bound to the key goes down and up within this call, so
      // holding one takes the separate Press and Release actions.
      if (in.isCapturingKey()) {
        in.captureKey(a.name);
        break;
      }
      for (const std::string& b : playerPrefs().bindings().buttonsForKey(a.name)) {
        in.pressButton(b);
        in.releaseButton(b);
      }
      break;
    case ScriptActionKind::Touch:
      if (a.touchEvent == TouchEvent::Began)
        in.touchBegan(a.touchId, {a.x, a.y});
      else if (a.touchEvent == TouchEvent::Moved)
        in.touchMoved(a.touchId, {a.x, a.y});
      else
        in.touchEnded(a.touchId, {a.x, a.y});
      break;
    case ScriptActionKind::Pointer:
      // The left mouse button, under the same rules as the desktop's mouse.
      if (a.pointer == PointerEvent::Down)
        in.pressMouse(Input::kLeftMouseButton, {a.x, a.y});
      else if (a.pointer == PointerEvent::Up)
        in.releaseMouse(Input::kLeftMouseButton, {a.x, a.y});
      else
        in.moveMouse({a.x, a.y});
      break;
    case ScriptActionKind::Click: {
      GameObject* o = findByPath(*world_, a.path);
      const TypeDesc* button = TypeRegistry::instance().find("Button");
      // A missing object, an unregistered type, an object without the component and a type without
      // the operation all leave a null pointer, which leads to the one message below.
      Component* c = o && button ? o->getComponent(*button) : nullptr;
      const OpDesc* click = c ? c->type().op("click") : nullptr;
      if (!click) {
        std::fprintf(stderr, "runfire: script line %d: no button '%s' to click now; skipped\n", a.line,
                     a.path.c_str());
        break;
      }
      click->call(*c, OpArg{});
      break;
    }
    case ScriptActionKind::Call: {
      const TypeDesc* type = TypeRegistry::instance().find(a.name);
      Component* c = nullptr;
      if (type) {
        // Without a path, the component is looked for in the whole world; with one, it must sit on
        // exactly that object.
        if (a.path.empty()) {
          c = world_->findComponent(*type);
        } else if (GameObject* o = findByPath(*world_, a.path)) {
          c = o->getComponent(*type);
        }
      }
      const OpDesc* op = c ? c->type().op(a.operation) : nullptr;
      OpArg arg;
      if (!op) {
        std::fprintf(stderr, "runfire: script line %d: no %s%s%s with an operation '%s' now; skipped\n",
                     a.line, a.name.c_str(), a.path.empty() ? "" : " on ", a.path.c_str(),
                     a.operation.c_str());
      } else if (!parseOpArg(op->arg, a.argument, arg)) {
        std::fprintf(stderr, "runfire: script line %d: %s.%s takes %s, got '%s'; skipped\n", a.line,
                     a.name.c_str(), a.operation.c_str(), argKindName(op->arg), a.argument.c_str());
      } else {
        op->call(*c, arg);
      }
      break;
    }
    case ScriptActionKind::Video:
      video_.queueResult(a.video);
      break;
    case ScriptActionKind::Scene:
      world_->requestScene(a.name);
      break;
    case ScriptActionKind::Checksum:
      break;  // compared by the runner
  }
}

namespace {
// Folds n bytes into h and returns the new value, so calls can be chained. Multiplying after each
// byte makes the order count, and overflow simply wraps, as unsigned arithmetic does.
uint64_t mixBytes(uint64_t h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
// An inactive object is left out with everything under it. Positions enter as raw bytes, so the
// smallest difference changes the hash, and even 0 and -0 count as different. Children are taken
// in their stored order, so reordering siblings changes the result too.
void hashTree(uint64_t& h, const GameObject& o) {
  if (!o.activeInHierarchy()) return;
  h = mixBytes(h, o.name().data(), o.name().size());
  Vec3 p = o.transform().position();
  h = mixBytes(h, &p, sizeof p);
  for (const GameObject* c : o.children()) hashTree(h, *c);
}
}  // namespace

// Each part is folded into the result of the one before. Adding, removing or reordering a part
// changes every checksum, and ones noted down earlier would no longer match.
uint64_t Session::checksum() const {
  uint64_t h = RunState::hash();
  uint64_t r = Random::stateHash();
  h = mixBytes(h, &r, sizeof r);
  // Eight bytes on every target (size_t is four in the browser's wasm32).
  const uint64_t n = world_->liveObjectCount();
  h = mixBytes(h, &n, sizeof n);
  for (const GameObject* o : world_->roots()) hashTree(h, *o);
  return h;
}

namespace {
// The flag parameters of an object's animation controller, by name.
nlohmann::json animatorFlags(GameObject& o) {
  // An object without an animator, or whose animator has no controller, gives an empty JSON
  // object, not null.
  nlohmann::json flags = nlohmann::json::object();
  auto* anim = o.getComponent<Animator>();
  if (!anim || !anim->asset()) return flags;
  for (const AnimatorParameter& p : anim->asset()->parameters())
    if (p.kind == ParameterKind::Flag) flags[p.name] = anim->getBool(p.name);
  return flags;
}
}  // namespace

namespace {
constexpr std::string_view kCopySuffix = "(Clone)";

// Every scene object under o, o included: its place and flags; copies of a
// template (roots named after it with "(Clone)") counted by template name.
void listObjects(const GameObject& o, nlohmann::json& list, nlohmann::json& copies) {
  const Vec3 p = o.transform().position();
  list.push_back({{"path", o.path()},
                  {"name", o.name()},
                  {"tag", o.tag()},
                  {"layer", o.layer()},
                  {"active", o.activeSelf()},
                  {"activeInHierarchy", o.activeInHierarchy()},
                  {"position", {p.x, p.y}}});
  const std::string& n = o.name();
  // "Robot(Clone)" is counted under "Robot", while an object named just "(Clone)" is not counted,
  // since no template name would be left. The test is made at every depth, so a nested object with
  // this ending counts as well.
  if (n.size() > kCopySuffix.size() && n.ends_with(kCopySuffix)) {
    nlohmann::json& c = copies[n.substr(0, n.size() - kCopySuffix.size())];
    // Indexing creates a null entry at the first copy of a template; it needs its zeros before the
    // additions below can read them.
    if (c.is_null()) c = {{"live", 0}, {"active", 0}};
    c["live"] = c["live"].get<int>() + 1;
    if (o.activeInHierarchy()) c["active"] = c["active"].get<int>() + 1;
  }
  for (const GameObject* child : o.children()) listObjects(*child, list, copies);
}
}  // namespace

// Reads the world and the store, so it must be called before finish. The "flags" key is missing
// when no "Player" is found, and "objectList" and "copies" appear only when the options ask for
// them.
nlohmann::json Session::report(uint64_t frames) const {
  nlohmann::json j;
  j["scene"] = world_->sceneName();
  j["frames"] = frames;
  j["time"] = world_->time().time;
  j["timeScale"] = world_->time().timeScale;
  nlohmann::json state = nlohmann::json::object();
  for (const RunValue& v : RunState::all()) std::visit([&](auto* p) { state[v.name] = *p; }, v.target);
  j["state"] = state;
  if (GameObject* player = world_->findObject("Player")) j["flags"] = animatorFlags(*player);
  nlohmann::json prefs = nlohmann::json::object();
  for (auto& e : settings_->entries())
    prefs[e.key] =
        e.type == SettingsStore::ValueType::Int ? nlohmann::json(e.intValue) : nlohmann::json(e.floatValue);
  j["prefs"] = prefs;
  j["objects"] = world_->liveObjectCount();
  const PlayerPrefs& pp = playerPrefs();
  j["playerPrefs"] = {
      {"music", pp.musicVolume()}, {"effects", pp.effectsVolume()}, {"fullscreen", pp.isFullscreen()}};
  const RecordingSoundBackend& rec = recordingSoundBackend();
  nlohmann::json played = nlohmann::json::object();
  // Id 0 is skipped, and clips that were not played are left out instead of being listed with 0.
  for (size_t id = 1; id < rec.playCounts().size(); ++id)
    if (int n = rec.playCounts()[id]; n > 0)
      played[std::string(ClipCatalogue::name(static_cast<ClipId>(id)))] = n;
  j["sound"] = {{"played", std::move(played)}, {"musicDucked", rec.isMusicDucked()}};
  if (options_.reportObjects) {
    nlohmann::json list = nlohmann::json::array();
    nlohmann::json copies = nlohmann::json::object();
    for (GameObject* root : world_->roots()) listObjects(*root, list, copies);
    j["objectList"] = std::move(list);
    j["copies"] = std::move(copies);
  }
  return j;
}

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Walks depth first and returns the first problem, a parent's before its children's, or an empty
// string. Inactive objects are checked too, unlike in hashTree. The path is built on the way down,
// so the message says where the object is.
std::string objectProblem(const GameObject& o, const std::string& parent) {
  const std::string path = parent.empty() ? o.name() : parent + "/" + o.name();
  if (!finite(o.transform().position())) return path + ": position is not finite";
  if (const Body* b = o.getComponent<Body>()) {
    Vec2 v = b->velocity();
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return path + ": velocity is not finite";
  }
  for (const GameObject* c : o.children())
    if (std::string why = objectProblem(*c, path); !why.empty()) return why;
  return {};
}
}  // namespace

// Returns at the first problem, so later ones stay hidden until it is gone. The run values come
// first, which means the life comparison below only ever sees finite numbers.
std::string Session::brokenInvariant() const {
  const float* life = nullptr;
  const float* maxLife = nullptr;
  for (const RunValue& v : RunState::all()) {
    std::string why;
    std::visit(
        [&](auto* p) {
          using T = std::remove_cv_t<std::remove_pointer_t<decltype(p)>>;
          if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(*p)) why = v.name + " is " + formatNumber(static_cast<double>(*p));
          if constexpr (std::is_same_v<T, float>) {
            if (v.name == "PlayerController.lifeAcaba") life = p;
            if (v.name == "PlayerController.Life") maxLife = p;
          }
        },
        v.target);
    if (!why.empty()) return why;
  }
  // Checked only when both values were found as floats and the maximum is above zero. With Life at
  // 100, a lifeAcaba of 101 or -1 is reported, while 0 and 100 pass; with Life at 0 nothing is
  // compared.
  if (life && maxLife && *maxLife > 0 && !(*life >= 0 && *life <= *maxLife))
    return "life " + formatNumber(*life) + " is outside 0.." + formatNumber(*maxLife);
  if (world_->liveObjectCount() > kMaxLiveObjects)
    return std::to_string(world_->liveObjectCount()) + " live objects, more than " +
           std::to_string(kMaxLiveObjects);
  // The streamer keeps one chain: the segment the runner is on, the next
  // one, and one behind waiting for the clean-up. More means segments were
  // placed on top of one another.
  std::vector<GameObject*> segments;
  world_->findObjectsWithTag("Fim", segments);
  // One more than the three described above is allowed, so it takes a fifth segment to be
  // reported.
  if (segments.size() > kMaxLiveSegments)
    return std::to_string(segments.size()) + " segments live (tag \"Fim\"), more than " +
           std::to_string(kMaxLiveSegments);
  for (const GameObject* o : world_->roots())
    if (std::string why = objectProblem(*o, ""); !why.empty()) return why;
  for (const SettingsStore::Entry& e : settings_->entries())
    if (e.type == SettingsStore::ValueType::Float && !std::isfinite(e.floatValue))
      return "the saved " + e.key + " is " + formatNumber(e.floatValue);
  return {};
}

}  // namespace rf
