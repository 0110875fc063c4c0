/*
 * Watches the world after each frame and turns changes in the game's global counters and flags
 * into a list of events and totals. The first observe() stores the counters as a baseline, later
 * calls compare with the values last seen, and report() subtracts the baseline. For a death or a
 * lost ship, loss() combines the last noted hit with the character's position. It reads hits_ to
 * tell a new hit from an old one, so observe() must update hits_ after calling it.
 */
#include "app/RunRecorder.h"

#include "bosses/BossDrag.h"
#include "bosses/InimigoRobo.h"
#include "level/SpawnCenario.h"
#include "platform/Animator.h"
#include "platform/World.h"
#include "progress/ControlarGUI.h"
#include "run/HitRecord.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"

namespace rf {

namespace {
constexpr std::string_view kCopy = "(Clone)";

// Strips one copy suffix: "Cenario 3(Clone)" becomes "Cenario 3".
std::string bare(const std::string& name) {
  return name.ends_with(kCopy) ? name.substr(0, name.size() - kCopy.size()) : name;
}
}  // namespace

RunRecorder::Loss RunRecorder::loss(World& world, bool flying, double clock) const {
  Loss l;
  l.time = clock;
  l.level = ControlarGUI::nivel;
  l.distance = ControlarGUI::time;
  l.flying = flying;
  const HitRecord& hit = HitRecord::last;
  // A hit explains this loss only if it came after the previous loss and struck the same kind of
  // character, ship or runner.
  const bool noted = hit.count != hits_ && hit.ship == flying;
  l.cause = noted ? hit.what : "unknown";
  if (noted && hit.segment[0]) {
    l.segment = hit.segment;
    return l;
  }
  // Nothing noted: the segment the character stands in.
  const GameObject* player = world.findObject("Player");
  const float x = player ? player->transform().position().x : 0;
  const GameObject* under = nullptr;
  // Picks the root with the greatest x not beyond the character: with roots at 0, 40 and 80 and
  // the character at 55, the one at 40.
  for (const GameObject* f : world.objectsWithTag("Fim")) {
    const float fx = f->transform().position().x;
    if (!f->parent() && fx <= x && (!under || fx > under->transform().position().x)) under = f;
  }
  l.segment = under ? bare(under->name()) : SpawnCenario::BossActive ? "boss arena" : "none";
  return l;
}

void RunRecorder::observe(World& world, double clock) {
  if (!started_) {
    started_ = true;
    perdas0_ = perdas_ = NaveController::perdas;
    voos0_ = NaveController::voos;
    lasers0_ = NaveController::lasers;
    dragonsMet0_ = BossDrag::enfrentados;
    dragonsBeaten0_ = BossDrag::vencidos;
    robotsBeaten0_ = InimigoRobo::derrotados;
    hits_ = HitRecord::last.count;
    level_ = ControlarGUI::nivel;
  }
  // A jump of two levels within one frame notes the same clock twice, which keeps the list's index
  // tied to the level.
  while (level_ < ControlarGUI::nivel) {
    ++level_;
    levelTimes_.push_back(clock);
  }
  if (ControlarGUI::nivel < level_) level_ = ControlarGUI::nivel;  // a new run
  const bool robot = world.findComponent<InimigoRobo>() != nullptr;
  if (robot && !robotOn_) ++robotsMet_;
  robotOn_ = robot;
  if (NaveController::perdas != perdas_) {
    perdas_ = NaveController::perdas;
    shipsLost_.push_back(loss(world, true, clock));
    hits_ = HitRecord::last.count;
  }
  const GameObject* player = world.findObject("Player");
  const auto* anim =
      player ? static_cast<const Animator*>(player->getComponent(typeOf<Animator>())) : nullptr;
  const bool dead = anim && anim->getBool("Dead");
  // The flag stays set over many frames, so only its change from clear to set counts as a death.
  if (dead && !dead_) {
    deaths_.push_back(loss(world, false, clock));
    hits_ = HitRecord::last.count;
  }
  dead_ = dead;
  if (!dead) coins_ = PlayerController::coins;
}

nlohmann::json RunRecorder::report() const {
  auto losses = [](const std::vector<Loss>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const Loss& l : list)
      out.push_back({{"time", l.time},
                     {"level", l.level},
                     {"distance", l.distance},
                     {"mode", l.flying ? "flight" : "foot"},
                     {"cause", l.cause},
                     {"segment", l.segment}});
    return out;
  };
  nlohmann::json j;
  j["distance"] = ControlarGUI::time;
  j["level"] = ControlarGUI::nivel;
  j["levelTimes"] = levelTimes_;
  j["coins"] = coins_;
  // Level 3 with 250 towards the next gives 2 × 1000 + 250 = 2250.
  j["experience"] = (ControlarGUI::nivel - 1) * 1000.0 + ControlarGUI::xp;
  j["flights"] = NaveController::voos - voos0_;
  j["lasers"] = NaveController::lasers - lasers0_;
  j["bosses"] = {{"dragonsMet", BossDrag::enfrentados - dragonsMet0_},
                 {"dragonsBeaten", BossDrag::vencidos - dragonsBeaten0_},
                 {"robotsMet", robotsMet_},
                 {"robotsBeaten", InimigoRobo::derrotados - robotsBeaten0_}};
  j["deaths"] = losses(deaths_);
  j["shipsLost"] = losses(shipsLost_);
  return j;
}

}  // namespace rf
