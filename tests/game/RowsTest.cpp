// The raised rows of the game's own segments are one-way: played by the bot
// until the runner stands on the ground under a row, a press of the jump key
// takes it up through the row and onto it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/Script.h"
#include "app/Session.h"
#include "platform/Body.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/RunStateScope.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The runner's capsule is 1.3 tall: its centre stands 0.65 above what it stands on.
constexpr float kHalfHeight = 0.65f;

struct Row {
  float left, right, top;
  int layer;
};

// The raised row right above the runner, with room ahead for the jump's
// landing, if there is one.
bool rowOverhead(rf::World& world, rf::Vec3 at, Row& out) {
  static std::vector<rf::GameObject*> found;
  found.clear();
  world.findObjectsWithTag("chao", found);
  for (rf::GameObject* o : found) {
    const int layer = o->layer();
    if (layer != 10 && layer != 11 && layer != 14) continue;
    // A row's position is its top left corner; its length is its scale.
    const rf::Vec3 p = o->transform().position();
    const Row r{p.x, p.x + o->transform().lossyScale().x, p.y, layer};
    const float feet = at.y - kHalfHeight, head = at.y + kHalfHeight;
    if (at.x > r.left + 0.3f && at.x < r.right - 4.5f && r.top > head && r.top - feet < 1.9f) {
      out = r;
      return true;
    }
  }
  return false;
}

TEST(GameRows, AJumpFromUnderARowGoesThroughItAndLandsOnIt) {
  rftest::RunStateScope runState;
  rf::resetLayerCollisions();
  const fs::path data = fs::temp_directory_path() / ("runfire-rows-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  rf::Options o;
  o.dataDir = data.string();
  o.assets = RUNFIRE_SOURCE_ASSETS;
  rf::Session session(o);
  std::string error;
  ASSERT_TRUE(session.start("Jogo", 1, error)) << error;
  rf::World& world = session.world();
  rf::GameObject* player = world.findObject("Player");
  ASSERT_NE(player, nullptr);
  rf::Body* body = player->getComponent<rf::Body>();

  rf::BotOptions bo;
  bo.board = false;  // on foot: the rows are ground segments'
  rf::Bot bot(bo);
  std::vector<rf::ScriptAction> actions;
  Row row{};
  long frame = 0;
  bool under = false;
  for (; frame < 90 * 60 && !under; ++frame) {
    const rf::Vec3 at = player->transform().position();
    under = !PlayerController::inicio && PlayerController::isGround && PlayerController::layer == 9 &&
            body->velocity().y == 0 && rowOverhead(world, at, row);
    if (under) break;
    actions.clear();
    bot.think(world, actions);
    for (const rf::ScriptAction& a : actions) session.apply(a);
    world.frame(kFrame);
  }
  ASSERT_TRUE(under) << "the runner never stood under a row in 90 s";

  rf::ScriptAction press;
  press.kind = rf::ScriptActionKind::Press;
  press.name = "Jump";
  rf::ScriptAction release = press;
  release.kind = rf::ScriptActionKind::Release;
  session.apply(press);
  world.frame(kFrame);
  session.apply(release);
  // Until it comes to rest again, at most a second and a half.
  float highest = player->transform().position().y;
  for (int i = 0; i < 90; ++i) {
    world.frame(kFrame);
    highest = std::max(highest, player->transform().position().y);
    if (i > 5 && body->velocity().y == 0) break;
  }
  fs::remove_all(data);
  SCOPED_TRACE("row on layer " + std::to_string(row.layer) + " from x " + std::to_string(row.left) + " to " +
               std::to_string(row.right) + ", top at " + std::to_string(row.top));
  EXPECT_GT(highest - kHalfHeight, row.top) << "the feet rose above the row";
  EXPECT_TRUE(PlayerController::isGround);
  EXPECT_EQ(PlayerController::layer, row.layer) << "stands on the row";
  EXPECT_NEAR(player->transform().position().y, row.top + kHalfHeight, 0.05f);
  EXPECT_EQ(body->velocity().y, 0.0f);
}

}  // namespace
