/*
 * Turns scene and template JSON into objects of a World. A FileLoader first builds the whole
 * object tree and only queues component fields, then applies the fields, so a reference may name
 * an object that comes later in the file. Scenes then run their section readers. Errors collect in
 * the loader, each stage runs only if the earlier ones left none, and a failed load destroys the
 * top objects it made. Section readers, name checkers and the stack of templates being read are
 * shared by all loads.
 */
#include "platform/DataFile.h"

#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/Describe.h"
#include "platform/World.h"

namespace rf {

using nlohmann::json;

namespace {

// A local static is built at the first call, so a registration made during static initialisation
// finds a ready map whatever the order of the source files.
std::map<std::string, SceneSectionReader>& sections() {
  static std::map<std::string, SceneSectionReader> s;
  return s;
}

// The enum value is the index, so every NameKind must stay below 4. An empty slot means that
// nothing checks that kind.
std::function<bool(std::string_view)>& checker(NameKind k) {
  static std::function<bool(std::string_view)> c[4];
  return c[static_cast<int>(k)];
}

// Templates whose files are being read, innermost last: a template that
// refers to itself, directly or through others, would never finish.
std::vector<std::string>& loadingStack() {
  static std::vector<std::string> s;
  return s;
}

// The top object has depth 0, so depth 64 is still built and 65 is refused. Each file counts from
// 0 again.
constexpr int kMaxDepth = 64;
// Later errors are dropped, but the load still fails.
constexpr size_t kMaxErrors = 20;

// Loads one file. Call build for each top object, then applyFields, then readSections for a scene,
// checking ok() between them. The JSON document must outlive applyFields, because the queued
// fields point into it.
class FileLoader final : public LoadContext {
 public:
  FileLoader(World& w, std::string file, bool isTemplate)
      : w_(w), file_(std::move(file)), template_(isTemplate) {}

  bool ok() const { return errors_.empty(); }
  std::string errorText() const { return joinLines(errors_); }

  // Builds one object and, by recursion, its children. A null return means that the object could
  // not be made at all. A bad key is only recorded and the rest is still read, so one load can
  // report several mistakes.
  GameObject* build(const json& j, GameObject* parent, const std::string& parentPath, int depth,
                    const std::string* rootName = nullptr) {
    if (depth > kMaxDepth) {
      fail(parentPath, "", "objects nested deeper than " + std::to_string(kMaxDepth));
      return nullptr;
    }
    if (!j.is_object()) {
      fail(parentPath, "", std::string("expected an object, got ") + j.type_name());
      return nullptr;
    }
    std::string name;
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) {
        fail(parentPath, "name", "expected a string");
        return nullptr;
      }
      name = it->get<std::string>();
    }
    GameObject* o = nullptr;
    std::string path;
    if (auto inst = j.find("instance"); inst != j.end()) {
      if (!inst->is_string()) {
        fail(parentPath, "instance", "expected a template name");
        return nullptr;
      }
      std::string tname = inst->get<std::string>();
      // An unnamed instance shows up in error paths under its template's name.
      path = join(parentPath, name.empty() ? tname : name);
      GameObject* t = w_.loadTemplate(tname);
      if (!t) {
        fail(path, "instance", w_.lastError());
        return nullptr;
      }
      o = &w_.copyTemplate(*t, parent);
      if (!name.empty()) o->setName(name);
    } else {
      if (name.empty() && rootName) name = *rootName;
      path = join(parentPath, name);
      o = &w_.createTemplateObject(name, parent);
    }
    // Listed before its keys are read, so discard reaches the object even when something below
    // fails. Children are not listed.
    if (!parent) tops_.push_back(o);
    built_.push_back(o);

    for (auto& [key, value] : j.items()) {
      if (key == "name" || key == "instance") continue;
      if (key == "tag") {
        std::string tag;
        if (std::string why = stringProblem(value, tag); !why.empty())
          fail(path, key, why);
        else
          o->setTag(tag);
      } else if (key == "layer") {
        long long layer = 0;
        if (std::string why = integerProblem(value, 0, 31, layer); !why.empty())
          fail(path, key, "expected a layer number 0..31: " + why);
        else
          o->setLayer(static_cast<int>(layer));
      } else if (key == "active" || key == "keep") {
        bool on = false;
        if (std::string why = boolProblem(value, on); !why.empty())
          fail(path, key, why);
        else if (key == "active")
          o->setActive(on);
        else if (on)
          keep_.push_back(o);
      } else if (key == "position") {
        // With two numbers the third keeps its default: [4, 1] gives z 0 here, while a scale of
        // [2, 3] gives z 1.
        float f[3] = {0, 0, 0};
        Ctx c(*this, path, key);
        if (loadFloats(value, f, 2, 3, c, "[x, y, z]") && extentOk(f, path, key))
          o->transform().setLocalPosition({f[0], f[1], f[2]});
      } else if (key == "rotation") {
        float degrees = 0;
        if (!value.is_number())
          fail(path, key, "expected degrees");
        else if (std::string why = floatProblem(value, degrees); !why.empty())
          fail(path, key, why);
        else
          o->transform().setLocalRotation(degrees);
      } else if (key == "scale") {
        float f[3] = {1, 1, 1};
        Ctx c(*this, path, key);
        if (loadFloats(value, f, 2, 3, c, "[x, y, z]") && extentOk(f, path, key))
          o->transform().setLocalScale({f[0], f[1], f[2]});
      } else if (key == "components") {
        if (!value.is_array()) {
          fail(path, key, "expected an array of components");
          continue;
        }
        for (auto& cj : value) addComponent(*o, cj, path);
      } else if (key == "children") {
        continue;  // below, after this object's components
      } else if (key == "set") {
        if (!j.contains("instance")) {
          fail(path, key, "only an instance of a template can override fields");
          continue;
        }
        if (!value.is_object()) {
          fail(path, key, "expected an object of component overrides");
          continue;
        }
        // Keys are sorted, so "components" has already been handled and an override can also reach
        // a component added by this object. Children written in this file are not built yet, so a
        // child path finds only those that came with the template.
        for (auto& [target, fields] : value.items()) override(*o, path, target, fields);
      } else {
        fail(path, key,
             unknownKeyMessage({"name", "tag", "layer", "active", "keep", "position", "rotation", "scale",
                                "components", "children", "instance", "set"}));
      }
    }
    // Keys come in alphabetical order; children are built after the parent's
    // components so that they are created later and paint over the parent.
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array())
        fail(path, "children", "expected an array of objects");
      else
        for (auto& c : *ch) build(c, o, path, depth + 1);
    }
    return o;
  }

  // Runs once the whole tree stands. Entries are applied in the order they were queued, so when
  // two set the same field the later one wins: a "set" override comes after the fields in the same
  // object's "components".
  void applyFields() {
    for (auto& p : pending_) {
      Component* c = p.component;
      for (auto& [key, value] : p.fields->items()) {
        if (key == "type") continue;
        if (key == "enabled") {
          bool on = false;
          std::string why = boolProblem(value, on);
          if (!why.empty())
            fail(p.path, c->type().name + ".enabled", why);
          else
            c->setEnabled(on);
          continue;
        }
        const FieldDesc* f = c->type().field(key);
        if (!f) {
          fail(p.path, c->type().name + "." + key, "unknown field of " + c->type().name);
          continue;
        }
        // Puts the object and field in front of the loader's message, as in "Player: Body.mass:
        // ...".
        Ctx ctx(*this, p.path, c->type().name + "." + key);
        f->load(*c, value, ctx);
      }
    }
  }

  // An unknown key is an error, so a misspelt section does not pass unnoticed.
  void readSections(const json& doc) {
    for (auto& [key, value] : doc.items()) {
      if (key == "objects") continue;
      auto it = sections().find(key);
      if (it == sections().end()) {
        fail("", key, "unknown section of a scene file");
        continue;
      }
      Ctx ctx(*this, "", key);
      it->second(w_, value, ctx);
    }
  }

  void discard() {
    // Newest first, the reverse of the order of building.
    for (auto it = tops_.rbegin(); it != tops_.rend(); ++it) w_.destroyImmediate(**it);
    tops_.clear();
  }

  const std::vector<GameObject*>& tops() const { return tops_; }
  const std::vector<GameObject*>& keep() const { return keep_; }

  // ---- LoadContext
  GameObject* resolveObject(std::string_view path) override {
    // A template has a single top object, its root, and paths start below it.
    if (template_) {
      if (tops_.empty()) return nullptr;
      return tops_.front()->findChild(path);
    }
    // "Canvas/Life" splits into the top name "Canvas" and the rest "Life". The first top object
    // with that name decides: if it has no such child the result is null, even when a second
    // "Canvas" has one.
    size_t slash = path.find('/');
    std::string_view top = path.substr(0, slash);
    for (GameObject* t : tops_)
      if (t->name() == top) return slash == std::string_view::npos ? t : t->findChild(path.substr(slash + 1));
    return nullptr;
  }
  GameObject* resolveTemplate(std::string_view name) override { return w_.loadTemplate(name); }
  bool hasName(NameKind kind, std::string_view name) override {
    auto& c = checker(kind);
    return !c || c(name);
  }
  void error(std::string message) override { fail("", "", std::move(message)); }

  // A position or scale is refused past kMaxWorldExtent, where the physics loses its precision.
  bool extentOk(const float* f, const std::string& path, const std::string& key) {
    // All three parts are checked even when the file gave two, since the default z lies within the
    // range.
    for (int i = 0; i < 3; ++i)
      if (std::string why = rangeProblem(f[i], -kMaxWorldExtent, kMaxWorldExtent); !why.empty()) {
        fail(path, key, why);
        return false;
      }
    return true;
  }

  // Joins file, object path, field and message with ": ", leaving out an empty path or field.
  void fail(const std::string& objectPath, const std::string& field, std::string message) {
    if (errors_.size() >= kMaxErrors) return;
    std::string s = file_ + ": ";
    if (!objectPath.empty()) s += objectPath + ": ";
    if (!field.empty()) s += field + ": ";
    errors_.push_back(s + message);
  }

 private:
  // Adds the object path and field to errors reported by field loaders.
  struct Ctx final : LoadContext {
    Ctx(FileLoader& l, std::string path, std::string field)
        : l(l), path(std::move(path)), field(std::move(field)) {}
    GameObject* resolveObject(std::string_view p) override { return l.resolveObject(p); }
    GameObject* resolveTemplate(std::string_view n) override { return l.resolveTemplate(n); }
    bool hasName(NameKind k, std::string_view n) override { return l.hasName(k, n); }
    void error(std::string m) override { l.fail(path, field, std::move(m)); }
    FileLoader& l;
    std::string path, field;
  };

  // A component with the JSON object that holds its fields, kept until applyFields. Both pointers
  // are borrowed: the component belongs to its object and the JSON to the caller's document.
  struct Pending {
    Component* component;
    const json* fields;
    std::string path;
  };

  static std::string join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

  // Adds the component at once with its default values and queues its fields. This way a reference
  // to a component also resolves when its object comes later in the file.
  void addComponent(GameObject& o, const json& cj, const std::string& path) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      fail(path, "components", "each component needs a \"type\" name");
      return;
    }
    std::string type = cj["type"].get<std::string>();
    const TypeDesc* d = TypeRegistry::instance().find(type);
    if (!d) {
      fail(path, "components", "unknown component '" + type + "'");
      return;
    }
    if (!d->create) {
      fail(path, "components", "'" + type + "' is abstract; name a concrete type");
      return;
    }
    Component& c = o.addComponent(*d);
    pending_.push_back({&c, &cj, path});
  }

  // Queues the fields of one "set" entry for a component that the instance already has; it never
  // adds one.
  void override(GameObject& o, const std::string& path, const std::string& target, const json& fields) {
    std::string childPath, type = target;
    // "Glow:Sprite" gives the child path "Glow" and the type "Sprite"; a plain "Coin" means the
    // instance's root. The split is at the last colon, so a child's name may itself contain one.
    if (size_t colon = target.rfind(':'); colon != std::string::npos) {
      childPath = target.substr(0, colon);
      type = target.substr(colon + 1);
    }
    GameObject* holder = childPath.empty() ? &o : o.findChild(childPath);
    if (!holder) {
      fail(path, "set." + target, "no child '" + childPath + "' in the instance");
      return;
    }
    const TypeDesc* d = TypeRegistry::instance().find(type);
    Component* c = d ? holder->getComponent(*d) : nullptr;
    if (!c) {
      fail(path, "set." + target, "the instance has no component '" + type + "' there");
      return;
    }
    if (!fields.is_object()) {
      fail(path, "set." + target, "expected an object of fields");
      return;
    }
    pending_.push_back({c, &fields, childPath.empty() ? path : path + "/" + childPath});
  }

  World& w_;
  std::string file_;
  bool template_;
  std::vector<GameObject*> tops_;
  std::vector<GameObject*> built_;
  std::vector<GameObject*> keep_;
  std::vector<Pending> pending_;
  std::vector<std::string> errors_;
};

}  // namespace

// Appends to roots only on success; on failure roots stays as it was and error holds the collected
// lines.
bool buildSceneText(World& world, std::string_view text, const std::string& fileName,
                    std::vector<GameObject*>& roots, std::string& error) {
  // Declared before the loader and alive to the end, as the queued fields point into it.
  json doc;
  if (!parseJsonText(text, fileName, doc, error)) return false;
  FileLoader l(world, fileName, false);
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    error = fileName + ": a scene file is an object with an \"objects\" array";
    return false;
  }
  for (auto& o : doc["objects"]) l.build(o, nullptr, "", 0);
  if (l.ok()) l.applyFields();
  if (l.ok()) l.readSections(doc);
  if (!l.ok()) {
    error = l.errorText();
    l.discard();
    return false;
  }
  // Left until the load has succeeded, so no object that is about to be discarded gets marked.
  for (GameObject* k : l.keep()) world.setKeepOnSceneLoad(*k);
  roots.insert(roots.end(), l.tops().begin(), l.tops().end());
  return true;
}

bool buildSceneFile(World& world, const std::string& path, std::vector<GameObject*>& roots,
                    std::string& error) {
  std::string text;
  if (!readTextFile(path, text, error)) return false;
  return buildSceneText(world, text, path, roots, error);
}

GameObject* buildTemplateText(World& world, std::string_view text, const std::string& fileName,
                              const std::string& name, std::string& error) {
  auto& stack = loadingStack();
  // While A loads B and B asks for A, the stack holds A and B, and the message shows "A -> B ->
  // A".
  for (auto& s : stack)
    if (s == name) {
      std::string chain;
      for (auto& t : stack) chain += t + " -> ";
      error = fileName + ": template '" + name + "' refers to itself (" + chain + name + ")";
      return nullptr;
    }
  json doc;
  if (!parseJsonText(text, fileName, doc, error)) return nullptr;
  // Pushed only after parsing, so the early return above leaves no stale entry.
  stack.push_back(name);
  FileLoader l(world, fileName, true);
  GameObject* root = l.build(doc, nullptr, "", 0, &name);
  if (l.ok()) l.applyFields();
  // Popped after applyFields, not after build, because a {"template": ...} field can start another
  // template load, which must still see this name.
  stack.pop_back();
  if (!l.ok()) {
    error = l.errorText();
    l.discard();
    return nullptr;
  }
  return root;
}

GameObject* buildTemplateFile(World& world, const std::string& path, const std::string& name,
                              std::string& error) {
  std::string text;
  if (!readTextFile(path, text, error)) return nullptr;
  return buildTemplateText(world, text, path, name, error);
}

// Registering a name again replaces its reader. The constant true lets a static variable's
// initialiser make the call.
bool registerSceneSection(std::string name, SceneSectionReader reader) {
  sections()[std::move(name)] = std::move(reader);
  return true;
}

void setNameChecker(NameKind kind, std::function<bool(std::string_view)> c) { checker(kind) = std::move(c); }

// ---- field helpers used by Describe.h

bool loadFloats(const json& j, float* out, int min, int n, LoadContext& ctx, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) < min || static_cast<int>(j.size()) > n) {
    ctx.error(std::string("expected ") + what + ", got " + j.dump());
    return false;
  }
  // Entries beyond the array's length keep what the caller put in out. On an error the earlier
  // ones are already overwritten: [4, "a"] sets out[0] and then fails. Callers therefore read into
  // a temporary and copy it on success.
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      ctx.error(std::string("expected numbers in ") + what + ", got " + j.dump());
      return false;
    }
    if (std::string why = floatProblem(j[i], out[i]); !why.empty()) {
      ctx.error(std::string(what) + ": " + why);
      return false;
    }
  }
  return true;
}

bool loadColor(const json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float v[4] = {1, 1, 1, 1};
      // Each pair of digits becomes one channel in 0..1: "#ff8000" gives 1, 128/255 (about 0.5)
      // and 0, and alpha keeps its 1. A bad digit leaves out untouched.
      for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int a = hex(s[i]), b = hex(s[i + 1]);
        if (a < 0 || b < 0) goto bad;
        v[k] = (a * 16 + b) / 255.0f;
      }
      out = {v[0], v[1], v[2], v[3]};
      return true;
    }
  bad:
    ctx.error("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got " + j.dump());
    return false;
  }
  // Alpha starts at 1, not at the old value, so [r, g, b] always gives an opaque colour.
  float f[4] = {out.r, out.g, out.b, 1};
  if (!loadFloats(j, f, 3, 4, ctx, "[r, g, b, a]")) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

std::string opArgProblem(const json& j, OpArg& out) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return {};
  }
  // Tested before is_number, which is true for integers as well. So 3 becomes an int and 3.0 a
  // float, and an integer too large for an int is refused, not turned into a float.
  if (j.is_number_integer()) {
    long long i = 0;
    std::string why = integerProblem(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i);
    if (why.empty()) out = static_cast<int>(i);
    return why;
  }
  if (j.is_number()) {
    float f = 0;
    std::string why = floatProblem(j, f);
    if (why.empty()) out = f;
    return why;
  }
  if (j.is_string()) {
    out = j.get<std::string>();
    return {};
  }
  return "expected an int, float, string or bool, got " + j.dump();
}

// Each null return has already reported its error, so a caller only needs to stop.
GameObject* loadObjectRef(const json& j, LoadContext& ctx) {
  if (j.is_string()) {
    GameObject* o = ctx.resolveObject(j.get<std::string>());
    if (!o) ctx.error("no object '" + j.get<std::string>() + "' in this file");
    return o;
  }
  // Exactly one key is allowed, so an extra key beside "template" is refused, not ignored.
  if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
    GameObject* t = ctx.resolveTemplate(j["template"].get<std::string>());
    if (!t) ctx.error("no template '" + j["template"].get<std::string>() + "'");
    return t;
  }
  ctx.error("expected an object path or {\"template\": name}, got " + j.dump());
  return nullptr;
}

}  // namespace rf
