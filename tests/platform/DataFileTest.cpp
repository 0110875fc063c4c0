/*
 * Writes small scene and template files into a temporary asset folder, loads them through a World
 * and checks the objects built, or the message when loading fails. The fixture's load overwrites
 * one scene file, scenes/S.json, and hands back lastError(), so a test may call it in a loop. The
 * last two tests bypass the files and give text straight to buildSceneText and parseJsonText.
 */
#include "platform/DataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "Probe.h"
#include "platform/World.h"

using namespace rf;
using rftest::Probe;
namespace fs = std::filesystem;

namespace {

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("runfire-data-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. The subfolders must exist
    // before write is called, because std::ofstream does not create folders.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "resources");
    fs::create_directories(dir / "templates");
    world.setAssetRoot(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  bool load(const std::string& sceneText, std::string& error) {
    write("scenes/S.json", sceneText);
    bool ok = world.loadSceneNow("S");
    error = world.lastError();
    return ok;
  }
  fs::path dir;
  World world;
};

TEST_F(DataFileTest, LoadsObjectsFieldsReferencesAndComments) {
  std::string error;
  // Player refers to Canvas and Canvas/Life, which come later in the text, so references can be
  // resolved only once those objects exist. A path steps from parent to child by '/', and finds
  // Life even though it is inactive.
  ASSERT_TRUE(load(R"({
    // the scene
    "objects": [
      { "name": "Player", "tag": "Player", "layer": 8, "position": [1, 2],
        "components": [ { "type": "Probe", "value": 3, "speed": 2.5, "label": "hi", "flag": true,
                          "offset": [1, 2, 3], "target": "Canvas/Life", "peer": "Canvas", "numbers": [1, 2] } ] },
      { "name": "Canvas", "components": [ { "type": "Probe" } ],
        "children": [ { "name": "Life", "active": false } ] }
    ]
  })",
                   error))
      << error;
  GameObject* p = world.findObject("Player");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tag(), "Player");
  EXPECT_EQ(p->layer(), 8);
  // Two numbers are enough for a position; z then becomes 0.
  EXPECT_EQ(p->transform().position(), (Vec3{1, 2, 0}));
  auto* probe = p->getComponent<Probe>();
  EXPECT_EQ(probe->value, 3);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->label, "hi");
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->offset, (Vec3{1, 2, 3}));
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2}));
  ASSERT_TRUE(probe->target);
  EXPECT_EQ(probe->target->name(), "Life");
  EXPECT_FALSE(probe->target->activeSelf());
  // The text names an object, but peer ends up pointing to the Probe on that object.
  EXPECT_EQ(probe->peer.get(), world.findObject("Canvas")->getComponent<Probe>());
}

TEST_F(DataFileTest, TemplateInstancesTakeOverrides) {
  write("resources/Coin.json", R"({ "tag": "Coins", "components": [ { "type": "Probe", "value": 1 } ],
                                    "children": [ { "name": "Glow", "components": [ { "type": "Probe", "value": 5 } ] } ] })");
  std::string error;
  // A key of "set" names a component on the instance itself, or a child and a component joined by
  // ':'. C1 has no "set" and must keep 1 and 5, which shows that C2's 2 and 9 went into its own
  // copy and not into the template.
  ASSERT_TRUE(load(R"({ "objects": [
      { "instance": "Coin", "name": "C1", "position": [4, 0] },
      { "instance": "Coin", "name": "C2", "set": { "Probe": { "value": 2 }, "Glow:Probe": { "value": 9 } } } ] })",
                   error))
      << error;
  GameObject* c1 = world.findObject("C1");
  GameObject* c2 = world.findObject("C2");
  ASSERT_TRUE(c1 && c2);
  EXPECT_EQ(c1->tag(), "Coins");
  EXPECT_EQ(c1->getComponent<Probe>()->value, 1);
  EXPECT_EQ(c2->getComponent<Probe>()->value, 2);
  EXPECT_EQ(c2->findChild("Glow")->getComponent<Probe>()->value, 9);
  EXPECT_EQ(c1->findChild("Glow")->getComponent<Probe>()->value, 5);
  // The resource store keeps the template, outside the scene.
  GameObject* t = world.loadTemplate("Coin");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isTemplate());
  // A second call gives the same object: the template is kept, not built again.
  EXPECT_EQ(world.loadTemplate("Coin"), t);
}

struct BadCase {
  const char* what;
  const char* scene;
  const char* expected;  // fragment of the message
};

TEST_F(DataFileTest, EveryKindOfBadDataNamesFileObjectAndField) {
  // Loop and Loop2 contain each other and Self contains itself, so building an instance would
  // never end without a check. For the longer cycle the message lists the chain up to the repeated
  // name.
  write("resources/Loop.json", R"({ "children": [ { "instance": "Loop2" } ] })");
  write("resources/Loop2.json", R"({ "children": [ { "instance": "Loop" } ] })");
  write("resources/Self.json", R"({ "children": [ { "instance": "Self" } ] })");
  const BadCase cases[] = {
      {"malformed", "{ \"objects\": [\n  { \"name\": \"A\" \n ] }", "S.json:3:2: malformed JSON"},
      {"not an object", "[1, 2]", "an \"objects\" array"},
      {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "S.json: A: components: unknown component 'Nope'"},
      {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "valeu": 1}]}]})",
       "S.json: A: Probe.valeu: unknown field"},
      {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "value": "x"}]}]})",
       "S.json: A: Probe.value: expected an int, got string"},
      {"wrong vector", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "offset": [1]}]}]})",
       "A: Probe.offset: expected [x, y, z]"},
      {"missing object",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "B/C"}]}]})",
       "A: Probe.target: no object 'B/C'"},
      {"missing component",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "B"}]}, {"name": "B"}]})",
       "A: Probe.peer: object 'B' has no Probe"},
      {"missing template", R"({"objects": [{"instance": "Ghost"}]})", "no template named 'Ghost'"},
      {"missing template ref",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"template": "Ghost"}}]}]})",
       "A: Probe.target: no template 'Ghost'"},
      {"self reference", R"({"objects": [{"instance": "Self"}]})", "template 'Self' refers to itself"},
      {"indirect self reference", R"({"objects": [{"instance": "Loop"}]})", "Loop -> Loop2 -> Loop"},
      {"unknown key", R"({"objects": [{"name": "A", "colour": 1}]})", "A: colour: unknown key"},
      {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "A: layer: expected a layer number"},
      {"unknown section", R"({"objects": [], "weather": 1})", "weather: unknown section"},
      {"set without instance", R"({"objects": [{"name": "A", "set": {}}]})", "only an instance"},
  };
  for (const BadCase& c : cases) {
    std::string error;
    EXPECT_FALSE(load(c.scene, error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    // The world starts empty and no row may load, so a root here was left by a failed load. In the
    // "missing component" row B is found before the error arises, so objects already built must be
    // removed again.
    EXPECT_EQ(world.roots().size(), 0u) << c.what << ": a failed load leaves nothing behind";
  }
}

TEST_F(DataFileTest, ABrokenSceneLeavesTheCurrentOneInPlace) {
  std::string error;
  ASSERT_TRUE(load(R"({"objects": [{"name": "Keep"}]})", error));
  write("scenes/Bad.json", "{");
  // A lone '{' is malformed. The load must fail before the current scene is given up, or Keep
  // would be gone.
  EXPECT_FALSE(world.loadSceneNow("Bad"));
  EXPECT_NE(world.findObject("Keep"), nullptr);
}

TEST_F(DataFileTest, NoBytesCrashTheLoader) {
  const std::string valid = R"({ "objects": [ { "name": "P", "tag": "Player", "layer": 8, "position": [1, 2],
      "components": [ { "type": "Probe", "value": 3, "target": "P/K", "numbers": [1, 2, 3] } ],
      "children": [ { "name": "K", "scale": [2, 2] } ] } ] })";
  // A fixed seed gives the same edits on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  for (int i = 0; i < 3000; ++i) {
    std::string s = valid;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // The modulus cannot be zero: up to four edits remove at most 8 bytes each, 32 in total, and
      // the valid text is far longer.
      size_t at = rng() % s.size();
      switch (rng() % 3) {
        case 0:
          s[at] = static_cast<char>(rng() % 256);
          break;
        case 1:
          s.erase(at, 1 + rng() % 8);
          break;
        case 2:
          s.insert(at, 1, "{}[]\",:0-"[rng() % 9]);
          break;
      }
    }
    std::vector<GameObject*> roots;
    std::string error;
    if (buildSceneText(world, s, "fuzz.json", roots, error)) {
      // Some edits, such as another digit in a number, leave a valid scene, so both outcomes are
      // allowed. Built roots are destroyed at once, which keeps the 3000 rounds from piling up
      // objects in the world.
      for (GameObject* r : roots) world.destroyImmediate(*r);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST_F(DataFileTest, MalformedJsonGivesLineAndColumn) {
  nlohmann::json j;
  std::string error;
  EXPECT_FALSE(parseJsonText("{\n  \"a\": 1,\n  \"b\": tru\n}", "x.json", j, error));
  EXPECT_NE(error.find("x.json:3:"), std::string::npos) << error;
  EXPECT_TRUE(parseJsonText("{ /* note */ \"a\": 1 // end\n}", "x.json", j, error));
}

}  // namespace
