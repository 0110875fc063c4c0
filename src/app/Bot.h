#pragma once
// A simple player for headless runs, soak tests and the whole-game tests: it
// starts the run with the start button and stays on the floor, jumping
// whatever stands in its way there (spikes and deadly blocks, by their tags
// "Espinhos" and "Dead", and what carries a component that declares it hurts
// on touch, such as fire), timed so that the jump's arc clears the obstacle
// with the most room on both sides.
// It never climbs rows or looks for springs. What it does comes out as script
// actions, so that a record of a bot's run replays without the bot.
//
// It shoots with the "Fire" button at what can be shot ahead of it on the
// screen, in the line its bullets fly: objects carrying a component whose
// type declares itself shootable (a monster, a bomb robot, a bomb, a hinged
// object, a boss or its shield), unless their animator says "Dead". It knows
// these kinds by their declarations (game/HazardTraits.h), not by a list of
// its own, and needs none of their headers. A tap fires a normal bullet at most every
// 0.2 s. Now and then, when nothing has been in sight for 4 s, it holds fire
// to charge a super shot and lets go at the next target once the charge is
// complete (1.25 s held); a target closer than 5 units before that gets
// what is ready.
//
// When it dies and the revive is offered ("Canvas/FimDeJogo/Video"), it
// takes it after reading the offer for a second, as a player would (unless
// BotOptions::revive is false).
//
// It boards the ship at a flight activator ("ativaNave") unless told not to
// (BotOptions::board: then it jumps the activator like an obstacle). Flying,
// once the climb is over, it steers with "Jump" (up) and "Slide" (down): it
// picks the height in the band nearest to its own that nothing hurting the
// ship ("DeadNave", "Missil") blocks a little ahead, and prefers the height
// of a laser power-up ("PoderLaser") in sight; it taps "Fire" at what can be
// shot in the line of the ship's gun.
//
// Looking costs little: it reads the world's indexes (objects by tag and
// name, components by type) instead of walking the scene, keeps the player's
// components between frames, and keeps its lists, so that a frame of the bot
// allocates nothing once they have grown.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Script.h"
#include "platform/Math.h"
#include "platform/Ref.h"

class PlayerController;
class SpawnBulletController;

namespace rf {

class Animator;
class Body;
class GameObject;
class World;
struct TypeDesc;

struct BotOptions {
  bool jumpSpikes = true;  // false: it runs into every spike
  bool shoot = true;       // false: it never touches the fire button
  bool board = true;       // false: it jumps over flight activators instead of boarding the ship
  bool seekHearts = true;  // false: it never jumps or drops for a heart
  bool revive = true;      // false: it lets the offer of a revive run out
  // How human it plays (see Bot): seconds between seeing and acting, 0 .. 2
  // (rounded to frames); the chance, 0 .. 1, that a jump is misjudged and,
  // each second, that attention lapses. Out-of-range values are clamped,
  // non-finite ones read as 0. The draws come from the bot's own random
  // source, seeded with `seed`: the game's random source is left alone, and
  // a seed and a skill give the same run every time.
  float reaction = 0;
  float mistakes = 0;
  uint64_t seed = 1;
};

// The named players: "strong" (no reaction time, no mistakes: the bot as it
// always played), "average" and "weak" (see Bot.cpp for their figures).
// Sets reaction and mistakes in `out`; false, leaving it alone, for any other name.
bool setBotSkill(std::string_view name, BotOptions& out);

class Bot {
 public:
  // World bounds of what it looks at, and what it keeps of a flight hazard.
  struct Box {
    float x0, x1, y0, y1;
    const GameObject* object = nullptr;  // whose box, where one object is meant
  };
  struct Hazard {
    Box box;  // box.object: the hazard, asked whether it can be shot once it is in the gun's reach
    bool missile;
  };

  explicit Bot(BotOptions options = {});
  // Looks at the scene before a frame and adds what it does to `out`. The
  // same world (or its next scene) from frame to frame.
  void think(World& world, std::vector<ScriptAction>& out);
  int jumps() const { return jumps_; }
  int drops() const { return drops_; }            // "Slide" tapped on foot: through a raised row
  int hearts() const { return hearts_; }          // jumps and drops made for a heart
  int shots() const { return shots_; }            // fire released, normal or super
  int superShots() const { return superShots_; }  // released after a full charge
  int misjudged() const { return misjudged_; }    // jumps planned a mistake off
  int lapses() const { return lapses_; }
  int revives() const { return revives_; }  // revive videos asked for
  const BotOptions& options() const { return options_; }

 private:
  class Bounds;
  struct Pending {
    long due = 0;  // the frame the game gets it
    ScriptAction action;
  };

  // What it does in frame f, decided on what it sees now; think() hands it
  // to the game `delay_` frames later.
  void decide(World& world, long f, std::vector<ScriptAction>& out);
  // Finds the player and keeps its parts; again when "Player" is another object.
  void bind(World& world);
  void jump(long f, std::vector<ScriptAction>& out);
  void drop(long f, std::vector<ScriptAction>& out);
  void takeRevive(World& world, long f, std::vector<ScriptAction>& out);
  // True when it acted for a heart, or waits to.
  bool seekHeart(World& world, float x, float feet, float speed, bool raised, const Box* next, long f,
                 std::vector<ScriptAction>& out);
  bool dropForCoins(World& world, float x, float feet) const;
  // How far (units) off its take-off point the jump over `obstacle` goes: drawn once per obstacle.
  float jumpError(const Box& obstacle, float speed);
  // True while attention lapses; draws a new lapse every kLapseEvery frames.
  bool lapsing(long f);
  uint64_t nextRandom();
  float uniform();  // 0 .. 1
  void fire(World& world, long frame, std::vector<ScriptAction>& out);
  void fly(World& world, GameObject& player, long frame, std::vector<ScriptAction>& out);
  void steer(int command, std::vector<ScriptAction>& out);
  void collectObstacles(World& world);
  void collectShipHazards(World& world);
  bool isTarget(const GameObject& o) const;
  // Whether an object counts as a target, knowing it has an enabled target component.
  bool aliveTarget(const GameObject& o) const;
  bool insideTarget(const GameObject& o) const;
  // What the bot needs to know of a component type (bits: a collider, a box
  // collider, an animator, a target, a hurt on touch), worked out once per type.
  unsigned kindOf(const TypeDesc& type) const;
  unsigned workOutKind(const TypeDesc& type) const;  // kindOf's first time for a type
  void addColliders(const GameObject& o, Bounds& b) const;
  // The distance ahead of `muzzle` to the nearest target in the bullets' line,
  // if any. `measured`: boxes of this frame already worked out (box.object's), or null.
  std::optional<float> nearestTarget(World& world, Vec2 muzzle, const std::vector<Hazard>* measured) const;

  BotOptions options_;
  std::vector<const TypeDesc*> targetTypes_;  // the types declared shootable
  std::vector<const TypeDesc*> hurtTypes_;    // the types declared to hurt on touch
  mutable std::vector<uint8_t> kinds_;        // kindOf by TypeDesc::id, 0 while not worked out
  Ref<GameObject> player_;
  PlayerController* runner_ = nullptr;  // the player's own components, valid while player_ is
  Animator* anim_ = nullptr;
  Body* body_ = nullptr;
  Ref<SpawnBulletController> gun_;
  Ref<GameObject> shipGun_;
  std::vector<Box> obstacles_;
  std::vector<Hazard> hazards_;
  std::vector<Box> inReach_;  // the hazards near enough ahead to block a height, this frame
  std::vector<Vec2> powerUps_;
  std::vector<ScriptAction> decided_;
  std::vector<Pending> queue_;  // a ring of decided actions not yet handed over
  size_t head_ = 0, count_ = 0;
  long delay_ = 0;  // frames of reaction
  uint64_t random_ = 0;
  const GameObject* plannedFor_ = nullptr;  // the obstacle the current jump error is for
  float plannedError_ = 0;
  long lapseUntil_ = 0;
  long lastDrop_ = -100;
  long startedAt_ = -1;  // frame the start was decided
  int drops_ = 0, hearts_ = 0, misjudged_ = 0, lapses_ = 0, revives_ = 0;
  long offerSeen_ = -1;  // frame the revive offer was first seen in the current death, -1 when none
  bool reviveAsked_ = false;
  long frame_ = 0;
  long lastPress_ = -100;
  int jumps_ = 0;
  long fireDown_ = -1;     // frame fire was pressed, -1 while it is up
  long lastRelease_ = 0;   // frame of the last shot; the charge cadence counts from it
  bool charging_ = false;  // the fire held down is a charge, not a tap
  int shots_ = 0, superShots_ = 0;
  int steering_ = 0;    // the flight key held: 0 none, 1 "Slide" (down), 2 "Jump" (up)
  long shipFire_ = -1;  // frame "Fire" went down in flight, -1 while it is up
};

}  // namespace rf
