#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Session.h"
#include "game/HazardTraits.h"
#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/World.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"
#include "weapons/SpawnBulletController.h"

namespace rf {

namespace {

constexpr long kStartFrame = 12;  // 0.2 s: the start button is pressed then
constexpr long kReadOffer = 60;   // 1 s of reading the revive offer before taking it
constexpr const char* kReviveButton = "Canvas/FimDeJogo/Video";
// The runner's jump as the physics makes it: its feet rise at about 14.3 u/s
// under a gravity of 9.81 × 5, the force acting one or two frames after the key.
constexpr float kJumpSpeed = 14.3f;
constexpr float kGravity = 9.81f * 5;
constexpr float kKeyDelay = 0.03f;
constexpr float kHalfWidth = 0.35f + 0.05f;  // the capsule's, with a margin
constexpr float kFeet = 0.65f;               // from the runner's centre
constexpr float kHeight = 1.3f;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFloorLayer = 9;          // the lowest row; the others can be dropped through
constexpr float kJumpRise = 2.0f;       // the feet's rise at the top of a jump (14.3² / 2g, less a margin)
constexpr float kDropReach = 4;         // an obstacle or heart this near below a raised row is dropped for
constexpr float kHalfHeartDrop = 0.5f;  // a heart this far under the feet lies below the row
constexpr float kHeartSight = 8;        // hearts this far ahead are sought
constexpr float kHeartClear = 3;        // room kept after a heart before the next obstacle
constexpr float kClearFloor = 8;        // no obstacle below this far ahead: a drop for coins is safe
// Human play: a hand's spread of ± kSpread × the reaction time, a mistake
// kMistakeFrom .. kMistakeTo seconds off, a lapse of attention (no new shot,
// no new steering) of kLapseFrames, each drawn against the chance of a
// mistake, checked every kLapseEvery frames.
constexpr float kSpread = 0.15f;
constexpr float kMistakeFrom = 0.1f, kMistakeTo = 0.25f;
constexpr long kLapseEvery = 60, kLapseFrames = 36;
constexpr size_t kQueueRoom = 256;

using Box = Bot::Box;

Box boxOf(const GameObject& o, const BoxCollider& c) {
  Vec3 p = o.transform().position();
  Vec3 s = o.transform().lossyScale();
  float cx = p.x + c.offset().x * s.x, cy = p.y + c.offset().y * s.y;
  float hw = std::fabs(c.size().x * s.x) / 2, hh = std::fabs(c.size().y * s.y) / 2;
  return {cx - hw, cx + hw, cy - hh, cy + hh, &o};
}

// The x of the runner's centre at which to take off so that its feet stay
// above the box while it passes, or nothing if no jump clears it.
std::optional<float> takeOff(const Box& b, float feet, float speed) {
  float clear = b.y1 - feet + 0.05f;
  float disc = kJumpSpeed * kJumpSpeed - 2 * kGravity * clear;
  if (disc < 0) return std::nullopt;
  float t1 = kKeyDelay + (kJumpSpeed - std::sqrt(disc)) / kGravity;
  float t2 = kKeyDelay + (kJumpSpeed + std::sqrt(disc)) / kGravity;
  float latest = b.x0 - kHalfWidth - speed * t1;
  float earliest = b.x1 + kHalfWidth - speed * t2;
  if (earliest > latest) return std::nullopt;
  return (earliest + latest) / 2;
}

ScriptAction button(ScriptActionKind kind, const char* name = "Jump") {
  ScriptAction a;
  a.kind = kind;
  a.name = name;
  return a;
}

// ---- shooting

constexpr float kSight = 15;        // ahead of the runner; the screen ends 16 ahead
constexpr float kBand = 0.3f;       // half the height of the line a bullet sweeps, with a margin
constexpr float kCloseEnough = 5;   // a target this near is shot with what is ready
constexpr long kTapGap = 12;        // frames between taps
constexpr long kFullCharge = 75;    // frames held: 1.25 s, past the 1.15 s of a full charge
constexpr long kChargeEvery = 240;  // frames without a target before it charges

constexpr unsigned kKnown = 1, kCollider = 2, kAnimator = 4, kTarget = 8, kBoxCollider = 16, kHurts = 32;

}  // namespace

// The bounds of shapes in world units, for an object without rotation.
class Bot::Bounds final : public ShapeSink {
 public:
  Vec2 at;
  Box box{0, 0, 0, 0, nullptr};
  bool any = false;
  void circle(Vec2 c, float r) override {
    add(c.x - r, c.y - r);
    add(c.x + r, c.y + r);
  }
  void polygon(const Vec2* p, int n) override {
    for (int i = 0; i < n; ++i) add(p[i].x, p[i].y);
  }

 private:
  void add(float x, float y) {
    x += at.x;
    y += at.y;
    if (!any) box = {x, x, y, y};
    box = {std::min(box.x0, x), std::max(box.x1, x), std::min(box.y0, y), std::max(box.y1, y)};
    any = true;
  }
};

// A type's bases are fixed once they are all registered; a chain with a base
// not yet registered is worked out again the next time.
inline unsigned Bot::kindOf(const TypeDesc& type) const {
  if (type.id < kinds_.size())
    if (const unsigned kind = kinds_[type.id]) return kind;
  return workOutKind(type);
}

unsigned Bot::workOutKind(const TypeDesc& type) const {
  static const TypeDesc& collider = typeOf<Collider>();
  static const TypeDesc& animator = typeOf<Animator>();
  static const TypeDesc& boxCollider = typeOf<BoxCollider>();
  unsigned kind = kKnown;
  for (const TypeDesc* t = &type; t; t = t->baseDesc()) {
    if (t->baseType != std::type_index(typeid(void)) && !t->baseDesc()) kind &= ~kKnown;
    if (t == &collider) kind |= kCollider;
    if (t == &animator) kind |= kAnimator;
    if (t == &boxCollider) kind |= kBoxCollider;
  }
  const unsigned traits = hazardTraits(type.cppType);
  if (traits & kShootable) kind |= kTarget;
  if (traits & kHurtsOnTouch) kind |= kHurts;
  if (!(kind & kKnown)) return kind | kKnown;
  if (type.id >= kinds_.size()) kinds_.resize(type.id + 1, 0);
  kinds_[type.id] = static_cast<uint8_t>(kind);
  return kind;
}

void Bot::addColliders(const GameObject& o, Bounds& b) const {
  if (!o.activeInHierarchy()) return;
  Vec2 scale{0, 0};
  bool placed = false;  // the transform is read at the first collider, once
  for (const auto& c : o.components()) {
    if (!(kindOf(c->type()) & kCollider) || !c->enabled()) continue;
    if (!placed) {
      const Vec3 p = o.transform().position();
      const Vec3 s = o.transform().lossyScale();
      b.at = {p.x, p.y};
      scale = {s.x, s.y};
      placed = true;
    }
    static_cast<const Collider*>(c.get())->buildShape(b, scale);
  }
  for (const GameObject* ch : o.children()) addColliders(*ch, b);
}

bool Bot::isTarget(const GameObject& o) const {
  for (const auto& c : o.components())
    if ((kindOf(c->type()) & kTarget) && c->enabled()) return aliveTarget(o);
  return false;
}

bool Bot::aliveTarget(const GameObject& o) const {
  // The first animator, as getComponent<Animator>() answers.
  const Animator* anim = nullptr;
  for (const auto& c : o.components())
    if (kindOf(c->type()) & kAnimator) {
      anim = static_cast<const Animator*>(c.get());
      break;
    }
  return !(anim && anim->hasParameter("Dead") && anim->getBool("Dead"));
}

// A target inside a target is part of it: only the outer one counts.
bool Bot::insideTarget(const GameObject& o) const {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (isTarget(*p)) return true;
  return false;
}

std::optional<float> Bot::nearestTarget(World& world, Vec2 muzzle,
                                        const std::vector<Hazard>* measured) const {
  std::optional<float> best;
  for (const TypeDesc* type : targetTypes_) {
    for (const Component* c : world.componentsOf(*type)) {
      if (&c->type() != type || !c->enabled()) continue;
      const GameObject& o = c->gameObject();
      // Few are in the line: where it is is asked first, whether it counts after.
      Bounds b;
      const Hazard* known = nullptr;
      if (measured)
        for (const Hazard& z : *measured)
          if (z.box.object == &o) {
            known = &z;
            break;
          }
      if (known) {
        b.box = known->box;  // nothing has moved since it was measured
        b.any = true;
      } else {
        addColliders(o, b);
      }
      if (!(b.any && b.box.x1 > muzzle.x && b.box.x0 < muzzle.x + kSight && b.box.y0 < muzzle.y + kBand &&
            b.box.y1 > muzzle.y - kBand))
        continue;
      if (!aliveTarget(o) || insideTarget(o)) continue;
      float d = std::max(0.0f, b.box.x0 - muzzle.x);
      if (!best || d < *best) best = d;
    }
  }
  return best;
}

namespace {

// ---- flying

constexpr float kBandLow = 6.8f, kBandHigh = 14.8f;  // inside the ship's band, 6.5 .. 15.14
constexpr float kHeightStep = 0.25f;
constexpr float kShipHalfHeight = 0.4f;
constexpr float kShipHalfLength = 1;
constexpr float kClearance = 0.45f;         // room kept above and below a hazard
constexpr float kLookAhead = 7;             // hazards this far ahead of the ship's nose are dodged
constexpr float kAimFrom = 7, kAimTo = 16;  // what can be shot this far ahead is lined up with the gun
constexpr float kGunBelow = 0.1f;           // the gun's line under the ship's centre
constexpr float kMissileLookAhead = 18;     // missiles come fast
constexpr float kDeadBand = 0.15f;          // close enough to the chosen height to hold it

constexpr std::string_view kDeadNave = "DeadNave", kMissil = "Missil", kPoderLaser = "PoderLaser";

// What hurts the ship or powers it up, inside another such object: part of it.
bool insideShipThing(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent()) {
    const std::string_view tag = p->tag();
    if (tag == kDeadNave || tag == kMissil || tag == kPoderLaser) return true;
  }
  return false;
}

}  // namespace

bool setBotSkill(std::string_view name, BotOptions& out) {
  struct Skill {
    std::string_view name;
    float reaction, mistakes;
  };
  static constexpr Skill kSkills[] = {{"strong", 0, 0}, {"average", 0.25f, 0.04f}, {"weak", 0.4f, 0.1f}};
  for (const Skill& k : kSkills)
    if (k.name == name) {
      out.reaction = k.reaction;
      out.mistakes = k.mistakes;
      return true;
    }
  return false;
}

Bot::Bot(BotOptions options) : options_(std::move(options)) {
  // Room for a busy screen, so that its lists do not grow in the middle of play.
  obstacles_.reserve(64);
  hazards_.reserve(128);
  inReach_.reserve(128);
  powerUps_.reserve(16);
  decided_.reserve(16);
  queue_.resize(kQueueRoom);
  const float reaction = std::isfinite(options_.reaction) ? std::clamp(options_.reaction, 0.0f, 2.0f) : 0;
  options_.reaction = reaction;
  if (!std::isfinite(options_.mistakes)) options_.mistakes = 0;
  options_.mistakes = std::clamp(options_.mistakes, 0.0f, 1.0f);
  delay_ = static_cast<long>(std::lround(reaction / kFrame));
  random_ = options_.seed * 0x2545f4914f6cdd1dull + 0x6a09e667f3bcc909ull;
  // Every component type is registered before main; ids are dense from 1.
  const auto& types = TypeRegistry::instance().all();
  for (const auto& t : types) {
    const unsigned traits = hazardTraits(t->cppType);
    if (traits & kShootable) targetTypes_.push_back(t.get());
    if (traits & kHurtsOnTouch) hurtTypes_.push_back(t.get());
  }
  kinds_.assign(types.size() + 1, 0);
}

void Bot::bind(World& world) {
  GameObject* player = world.findObject("Player");
  if (player && player_ == player && gun_ && shipGun_) return;
  player_.reset(player);
  runner_ = player ? player->getComponent<PlayerController>() : nullptr;
  anim_ = player ? player->getComponent<Animator>() : nullptr;
  body_ = player ? player->getComponent<Body>() : nullptr;
  gun_ = player ? player->getComponentInChildren<SpawnBulletController>() : nullptr;
  shipGun_ = player ? player->findChild("Nave/Arma") : nullptr;
}

void Bot::collectShipHazards(World& world) {
  hazards_.clear();
  powerUps_.clear();
  // The index files an object under its tag as it is now: the list's tag is the object's.
  for (const std::string_view tag : {kDeadNave, kMissil, kPoderLaser}) {
    const bool hurts = tag != kPoderLaser, missile = tag == kMissil;
    for (const GameObject* o : world.objectsWithTag(tag)) {
      if (insideShipThing(*o)) continue;
      Bounds b;
      addColliders(*o, b);
      if (!b.any) continue;
      if (hurts)
        hazards_.push_back({{b.box.x0, b.box.x1, b.box.y0, b.box.y1, o}, missile});
      else
        powerUps_.push_back({(b.box.x0 + b.box.x1) / 2, (b.box.y0 + b.box.y1) / 2});
    }
  }
}

void Bot::collectObstacles(World& world) {
  obstacles_.clear();
  auto add = [&](const GameObject& o) {
    // The first box collider, as getComponent<BoxCollider>() answers.
    for (const auto& c : o.components())
      if (kindOf(c->type()) & kBoxCollider) {
        obstacles_.push_back(boxOf(o, *static_cast<const BoxCollider*>(c.get())));
        return;
      }
  };
  // Each object once: the tags first, then by its first component that hurts on touch.
  auto tagged = [&](const GameObject& o) {
    return o.tag() == "Dead" || (options_.jumpSpikes && o.tag() == "Espinhos");
  };
  auto firstHurt = [&](const GameObject& o) -> const Component* {
    for (const auto& c : o.components())
      if (kindOf(c->type()) & kHurts) return c.get();
    return nullptr;
  };
  if (options_.jumpSpikes)
    for (const GameObject* o : world.objectsWithTag("Espinhos")) add(*o);
  for (const GameObject* o : world.objectsWithTag("Dead")) add(*o);
  for (const TypeDesc* type : hurtTypes_)
    for (const Component* c : world.componentsOf(*type))
      if (&c->type() == type && !tagged(c->gameObject()) && firstHurt(c->gameObject()) == c)
        add(c->gameObject());
  if (!options_.board)
    for (const GameObject* o : world.objectsNamed("ativaNave"))
      if (!tagged(*o) && !firstHurt(*o)) add(*o);
}

void Bot::steer(int command, std::vector<ScriptAction>& out) {
  if (command == steering_) return;
  if (steering_ == 2) out.push_back(button(ScriptActionKind::Release, "Jump"));
  if (steering_ == 1) out.push_back(button(ScriptActionKind::Release, "Slide"));
  if (command == 2) out.push_back(button(ScriptActionKind::Press, "Jump"));
  if (command == 1) out.push_back(button(ScriptActionKind::Press, "Slide"));
  steering_ = command;
}

void Bot::fly(World& world, GameObject& player, long f, std::vector<ScriptAction>& out) {
  if (shipFire_ >= 0) {
    out.push_back(button(ScriptActionKind::Release, "Fire"));
    shipFire_ = -1;
  }
  if (!NaveController::desButon) return;  // the climb: the controls do nothing yet
  if (lapsing(f)) return;                 // attention elsewhere: the keys stay as they are
  collectShipHazards(world);
  const std::vector<Hazard>& hazards = hazards_;
  Vec3 p = player.transform().position();
  // Where the ship will be when a key pressed now takes effect.
  if (delay_ > 0 && body_) p.y += body_->velocity().y * static_cast<float>(delay_ * kFrame);
  const float nose = p.x + kShipHalfLength;
  // Which hazards are near enough ahead does not depend on the height tried.
  inReach_.clear();
  for (const Hazard& z : hazards) {
    const float reach = z.missile ? kMissileLookAhead : kLookAhead;
    if (z.box.x1 < p.x - kShipHalfLength || z.box.x0 > nose + reach) continue;
    inReach_.push_back(z.box);
  }
  auto blocked = [&](float h) {
    for (const Box& z : inReach_)
      if (h + kShipHalfHeight + kClearance > z.y0 && h - kShipHalfHeight - kClearance < z.y1) return true;
    return false;
  };
  // The nearest thing to shoot far enough ahead to be lined up safely.
  const Hazard* aim = nullptr;
  for (const Hazard& z : hazards)
    if (z.box.x0 > nose + kAimFrom && z.box.x0 < nose + kAimTo && (!aim || z.box.x0 < aim->box.x0) &&
        isTarget(*z.box.object))
      aim = &z;
  const Vec2* powerUp = nullptr;
  for (const Vec2& u : powerUps_)
    if (u.x > p.x && u.x < nose + kLookAhead && (!powerUp || u.x < powerUp->x)) powerUp = &u;
  float best = p.y, bestCost = 1e9f;
  for (float h = kBandLow; h <= kBandHigh; h += kHeightStep) {
    float cost = std::fabs(h - p.y);
    if (blocked(h)) cost += 100;
    if (powerUp)
      cost += std::fabs(h - powerUp->y) * 3;
    else if (aim)
      cost += std::fabs(h - kGunBelow - (aim->box.y0 + aim->box.y1) / 2) * 3;
    if (cost < bestCost) {
      bestCost = cost;
      best = h;
    }
  }
  steer(best > p.y + kDeadBand ? 2 : best < p.y - kDeadBand ? 1 : 0, out);

  if (!options_.shoot || f - lastRelease_ < kTapGap) return;
  GameObject* gun = shipGun_.get();
  if (!gun) return;
  const Vec3 m = gun->transform().position();
  if (!nearestTarget(world, {m.x, m.y}, &hazards_)) return;
  out.push_back(button(ScriptActionKind::Press, "Fire"));
  shipFire_ = f;
  lastRelease_ = f;
  ++shots_;
}

void Bot::think(World& world, std::vector<ScriptAction>& out) {
  const long f = frame_++;
  decided_.clear();
  decide(world, f, decided_);
  for (ScriptAction& a : decided_) {
    if (count_ == queue_.size()) {  // full: the oldest goes now
      out.push_back(queue_[head_].action);
      head_ = (head_ + 1) % queue_.size();
      --count_;
    }
    Pending& slot = queue_[(head_ + count_) % queue_.size()];
    slot.due = f + delay_;
    slot.action = a;
    ++count_;
  }
  while (count_ > 0 && queue_[head_].due <= f) {
    out.push_back(queue_[head_].action);
    head_ = (head_ + 1) % queue_.size();
    --count_;
  }
}

uint64_t Bot::nextRandom() {
  uint64_t z = (random_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

float Bot::uniform() { return static_cast<float>(nextRandom() >> 40) / static_cast<float>(1ull << 24); }

bool Bot::lapsing(long f) {
  if (options_.mistakes <= 0) return false;
  if (f % kLapseEvery == 0 && f >= lapseUntil_ && uniform() < options_.mistakes) {
    lapseUntil_ = f + kLapseFrames;
    ++lapses_;
  }
  return f < lapseUntil_;
}

float Bot::jumpError(const Box& obstacle, float speed) {
  if (options_.reaction <= 0 && options_.mistakes <= 0) return 0;
  if (obstacle.object == plannedFor_) return plannedError_;
  plannedFor_ = obstacle.object;
  // A hand's spread grows with the reaction time; a mistake is a jump a
  // tenth to a quarter of a second early or late.
  float seconds = (uniform() + uniform() - 1) * kSpread * options_.reaction;
  if (options_.mistakes > 0 && uniform() < options_.mistakes) {
    const float off = kMistakeFrom + uniform() * (kMistakeTo - kMistakeFrom);
    seconds += uniform() < 0.5f ? -off : off;
    ++misjudged_;
  }
  plannedError_ = seconds * speed;
  return plannedError_;
}

void Bot::takeRevive(World& world, long f, std::vector<ScriptAction>& out) {
  if (!options_.revive || reviveAsked_) return;
  GameObject* video = findByPath(world, kReviveButton);
  if (!video || !video->activeInHierarchy()) return;
  if (offerSeen_ < 0) offerSeen_ = f;
  if (f - offerSeen_ < kReadOffer) return;
  ScriptAction click;
  click.kind = ScriptActionKind::Click;
  click.path = kReviveButton;
  out.push_back(click);
  reviveAsked_ = true;
  ++revives_;
}

void Bot::decide(World& world, long f, std::vector<ScriptAction>& out) {
  if (f == lastPress_ + 1) out.push_back(button(ScriptActionKind::Release));
  if (f == lastDrop_ + 1) out.push_back(button(ScriptActionKind::Release, "Slide"));
  bind(world);
  GameObject* player = player_.get();
  if (!player || !runner_) return;
  if (PlayerController::inicio) {
    // Once: the start reaches the game `delay_` frames later.
    if (f < kStartFrame || (startedAt_ >= 0 && f - startedAt_ <= delay_)) return;
    startedAt_ = f;
    ScriptAction start;
    if (findByPath(world, "Canvas/Iniciar")) {
      start.kind = ScriptActionKind::Click;
      start.path = "Canvas/Iniciar";
    } else {
      start.kind = ScriptActionKind::Call;
      start.name = "PlayerController";
      start.operation = "Inicio";
    }
    out.push_back(start);
    return;
  }
  Animator* anim = anim_;
  // Read once: nothing the bot does before it hands over its actions changes them.
  const bool dead = anim && anim->getBool("Dead"), smoke = anim && anim->getBool("Fumaca");
  if (dead) {
    takeRevive(world, f, out);
  } else {
    offerSeen_ = -1;
    reviveAsked_ = false;
  }
  const bool flying = smoke && !dead;
  if (flying) {
    if (fireDown_ >= 0) {
      out.push_back(button(ScriptActionKind::Release, "Fire"));
      fireDown_ = -1;
    }
    fly(world, *player, f, out);
    return;
  }
  steer(0, out);
  if (shipFire_ >= 0) {
    out.push_back(button(ScriptActionKind::Release, "Fire"));
    shipFire_ = -1;
  }
  const bool outOfPlay = dead || smoke;
  if (options_.shoot) {
    if (outOfPlay && fireDown_ >= 0) {
      out.push_back(button(ScriptActionKind::Release, "Fire"));
      fireDown_ = -1;
    } else if (!outOfPlay) {
      fire(world, f, out);
    }
  }
  if (outOfPlay || !PlayerController::isGround || f - lastPress_ <= 10 || f - lastDrop_ <= 10) return;

  collectObstacles(world);
  Vec3 p = player->transform().position();
  float feet = p.y - kFeet, speed = PlayerController::SpeedGlobal;
  // Where the runner will be when what it does now reaches the game.
  const float x = p.x + speed * static_cast<float>(delay_ * kFrame);
  const bool raised = PlayerController::layer != kFloorLayer;
  // The nearest obstacle ahead that would hit the runner where it runs.
  const Box* next = nullptr;
  for (const Box& b : obstacles_)
    if (b.y0 < feet + kHeight && b.y1 > feet + 0.02f && b.x1 + kHalfWidth > p.x && (!next || b.x0 < next->x0))
      next = &b;
  if (next) {
    std::optional<float> at = takeOff(*next, feet, speed);
    if (at && x + jumpError(*next, speed) >= *at - speed * static_cast<float>(kFrame) / 2) {
      jump(f, out);
      return;
    }
    // What no jump from a raised row clears may be passed below it.
    if (!at && raised && next->x0 - x < kDropReach) {
      drop(f, out);
      return;
    }
  }
  if (seekHeart(world, x, feet, speed, raised, next, f, out)) return;
  // Coins under a raised row are worth a drop when the floor below is clear.
  if (raised && dropForCoins(world, x, feet)) drop(f, out);
}

bool Bot::dropForCoins(World& world, float x, float feet) const {
  for (const Box& b : obstacles_)
    if (b.y1 < feet && b.x1 > x && b.x0 < x + kClearFloor) return false;
  for (const GameObject* c : world.objectsWithTag("Coins")) {
    const Vec3 p = c->transform().position();
    if (p.x > x && p.x < x + kDropReach && p.y < feet - kHalfHeartDrop) return true;
  }
  return false;
}

void Bot::jump(long f, std::vector<ScriptAction>& out) {
  out.push_back(button(ScriptActionKind::Press));
  lastPress_ = f;
  ++jumps_;
}

void Bot::drop(long f, std::vector<ScriptAction>& out) {
  out.push_back(button(ScriptActionKind::Press, "Slide"));
  lastDrop_ = f;
  ++drops_;
}

// A heart ahead while life is short: jumped for when it floats within reach,
// dropped for when it lies below a raised row, unless an obstacle comes first.
bool Bot::seekHeart(World& world, float x, float feet, float speed, bool raised, const Box* next, long f,
                    std::vector<ScriptAction>& out) {
  if (!options_.seekHearts || !(PlayerController::lifeAcaba < PlayerController::Life)) return false;
  for (const GameObject* h : world.objectsWithTag("Hearth")) {
    Bounds b;
    addColliders(*h, b);
    if (!b.any) continue;
    const float cx = (b.box.x0 + b.box.x1) / 2, cy = (b.box.y0 + b.box.y1) / 2;
    if (cx < x || cx > x + kHeartSight || (next && next->x0 < cx + kHeartClear)) continue;
    if (cy > feet + kHeight && cy < feet + kHeight + kJumpRise) {
      // Take off so that the top of the arc comes over the heart.
      const float apex = kKeyDelay + kJumpSpeed / kGravity;
      if (x < cx - speed * apex - speed * static_cast<float>(kFrame) / 2) return true;  // not yet
      jump(f, out);
      ++hearts_;
      return true;
    }
    if (raised && cy < feet - kHalfHeartDrop && cx - x < kDropReach) {
      drop(f, out);
      ++hearts_;
      return true;
    }
  }
  return false;
}

void Bot::fire(World& world, long f, std::vector<ScriptAction>& out) {
  SpawnBulletController* gun = gun_.get();
  if (!gun) return;
  // A tap: pressed one frame, let go the next.
  if (fireDown_ >= 0 && !charging_) {
    out.push_back(button(ScriptActionKind::Release, "Fire"));
    fireDown_ = -1;
    lastRelease_ = f;
    ++shots_;
    return;
  }
  Vec3 m = gun->transform().position();
  const std::optional<float> target = nearestTarget(world, {m.x, m.y}, nullptr);
  if (fireDown_ >= 0) {
    const long held = f - fireDown_;
    if (target && (held >= kFullCharge || *target < kCloseEnough)) {
      out.push_back(button(ScriptActionKind::Release, "Fire"));
      fireDown_ = -1;
      lastRelease_ = f;
      ++shots_;
      if (held >= kFullCharge) ++superShots_;
    }
    return;
  }
  if (lapsing(f)) return;
  if (target ? f - lastRelease_ >= kTapGap : f - lastRelease_ >= kChargeEvery) {
    out.push_back(button(ScriptActionKind::Press, "Fire"));
    fireDown_ = f;
    charging_ = !target;
  }
}

}  // namespace rf
