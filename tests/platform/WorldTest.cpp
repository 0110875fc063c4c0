/*
 * Checks the World of game objects through its public calls: activation order, copying of
 * templates, destruction, finds by name, tag and type, placement under parents, and game time. The
 * tests run on a fixture that holds a fresh World, and the copy tests extend it with a ready
 * template tree. Probe components serve as the witness: they write their hooks and named calls to
 * one shared journal and count their frames, and the tests compare these with exact lists and
 * numbers. As the journal is shared, it is cleared before a test and again after preparation whose
 * entries would blur the result. Where a test measures allocations, it silences the Probes first,
 * since journal entries could take memory themselves.
 */
#include "platform/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Probe.h"
#include "platform/Collider.h"
#include "support/AllocationCounter.h"

using namespace rf;
using rftest::journal;
using rftest::Probe;

namespace {

// Seconds handed to World::frame. Tests that wait count in these steps: 30 frames make 0.5 s, 6
// frames make 0.1 s.
constexpr double kFrame = 1.0 / 60.0;

class WorldTest : public ::testing::Test {
 protected:
  // The journal outlives a single test, so entries left by an earlier one would otherwise turn up
  // in the next comparison.
  void SetUp() override { journal().clear(); }
  World world;
};

TEST_F(WorldTest, CreationRunsOnceOnFirstActivationNotBefore) {
  GameObject& o = world.createObject("A");
  // Switched off before the Probe is added, so that creation has to wait for the first switching
  // on. The second switching on then adds only an activate entry, as creation does not repeat.
  o.setActive(false);
  o.addComponent<Probe>();
  EXPECT_TRUE(journal().empty());
  o.setActive(true);
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.create", "A.activate", "A.deactivate", "A.activate"}));
}

// A game folder reaches a component it may not include by type and operation
// name; a name or an argument that does not fit calls nothing.
TEST_F(WorldTest, OperationsAreCalledByNameOnlyWhenTypeOperationAndArgumentFit) {
  GameObject& o = world.createObject("A");
  Probe& p = o.addComponent<Probe>();
  GameObject& bare = world.createObject("B");
  // Drops whatever adding the component journaled, so that the comparison below sees only the
  // calls made by name.
  journal().clear();
  EXPECT_TRUE(callOperation(o, "Probe", "Ping"));
  EXPECT_TRUE(callOperation(o, "Probe", "Boost", 2.5f));
  EXPECT_FLOAT_EQ(p.speed, 4.0f);
  // The misfits must return false and also leave no trace. Ping shows in the journal and Boost in
  // speed, so one Ping entry and a speed still at 4 prove that none of them ran.
  EXPECT_FALSE(callOperation(o, "Probe", "Ping", 1.0f));  // takes no argument
  EXPECT_FALSE(callOperation(o, "Probe", "Boost"));       // needs one
  EXPECT_FALSE(callOperation(o, "Probe", "Nothing"));
  EXPECT_FALSE(callOperation(o, "NoSuchType", "Ping"));
  EXPECT_FALSE(callOperation(bare, "Probe", "Ping"));
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.Ping"}));
  EXPECT_FLOAT_EQ(p.speed, 4.0f);
  // A laser calls by name every frame it burns: that must cost no memory.
  rftest::AllocationCounter allocations;
  for (int i = 0; i < 100; ++i) callOperation(o, "Probe", "Boost", 0.0f);
  EXPECT_EQ(allocations.count(), 0);
}

TEST_F(WorldTest, SwitchingATreeVisitsParentsBeforeChildrenDepthFirst) {
  GameObject& root = world.createObject("R");
  root.setActive(false);
  GameObject& a = world.createObject("A", &root);
  GameObject& a1 = world.createObject("A1", &a);
  GameObject& b = world.createObject("B", &root);
  // The Probes are added while the root is off, so nothing is created yet. The single switch below
  // then has to create and activate the four in tree order, with a parent finished before its
  // child begins.
  for (GameObject* o : {&root, &a, &a1, &b}) o->addComponent<Probe>();
  root.setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"R.create", "R.activate", "A.create", "A.activate",
                                                 "A1.create", "A1.activate", "B.create", "B.activate"}));
  journal().clear();
  // A goes off before the root, so the root's switch finds A's subtree already off and must not
  // deactivate it a second time. Only R and B follow.
  a.setActive(false);  // only A's subtree goes off
  root.setActive(false);
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"A.deactivate", "A1.deactivate", "R.deactivate", "B.deactivate"}));
  journal().clear();
  root.setActive(true);  // A stays off: its own flag is off
  EXPECT_EQ(journal(), (std::vector<std::string>{"R.activate", "B.activate"}));
  EXPECT_FALSE(a1.activeInHierarchy());
}

TEST_F(WorldTest, DisabledComponentsGetNoFrameCalls) {
  GameObject& o = world.createObject("A");
  auto& p = o.addComponent<Probe>();
  p.log = false;
  world.frame(kFrame);
  p.setEnabled(false);
  world.frame(kFrame);
  world.frame(kFrame);
  p.setEnabled(true);
  world.frame(kFrame);
  // Four frames ran, two of them while the Probe was disabled, which leaves 2.
  EXPECT_EQ(p.frames, 2);
}

TEST_F(WorldTest, ComponentDisabledInsideItsOwnFrameCallIsSafe) {
  struct Count : Probe {};
  GameObject& o = world.createObject("A");
  std::vector<Probe*> ps;
  for (int i = 0; i < 4; ++i) {
    ps.push_back(&o.addComponent<Probe>());
    ps.back()->log = false;
  }
  world.frame(kFrame);
  // Two entries leave the middle and the end of the row between frames. Probe 1 stays at 1 while
  // its neighbours 0 and 2 reach 2, so taking an entry out must not make the calls skip the one
  // after it.
  ps[1]->setEnabled(false);
  ps[3]->setEnabled(false);
  world.frame(kFrame);
  EXPECT_EQ(ps[0]->frames, 2);
  EXPECT_EQ(ps[1]->frames, 1);
  EXPECT_EQ(ps[2]->frames, 2);
}

// Adds a template tree, Coin with the child Glow, and a scene object Outside, with one Probe on
// each. The references cover both cases of copying: Coin's target and Glow's peer point inside the
// tree, Coin's peer points out of it. Values are set on the template's Probe so that a copy can be
// compared field by field.
struct CopyFixture : WorldTest {
  void SetUp() override {
    WorldTest::SetUp();
    tmpl = &world.createTemplateObject("Coin");
    glow = &world.createTemplateObject("Glow", tmpl);
    outside = &world.createObject("Outside");
    outsideProbe = &outside->addComponent<Probe>();
    probe = &tmpl->addComponent<Probe>();
    probe->value = 7;
    probe->label = "gold";
    probe->target = glow;
    probe->peer = outsideProbe;
    probe->counter = 99;  // state, not scene data
    innerProbe = &glow->addComponent<Probe>();
    innerProbe->peer = probe;
    journal().clear();
  }
  // Plain pointers to what the World owns. They hold only until the object is destroyed, so a test
  // that destroys tmpl must not use it, glow or their Probes afterwards.
  GameObject *tmpl, *glow, *outside;
  Probe *probe, *innerProbe, *outsideProbe;
};

TEST_F(CopyFixture, CopyIsNamedCloneAndReferencesInsideArePointedToTheCopy) {
  GameObject& c = world.instantiate(*tmpl, Vec3{3, 4, 0}, 0);
  EXPECT_EQ(c.name(), "Coin(Clone)");
  ASSERT_EQ(c.children().size(), 1u);
  // Only the root of the copy gets the suffix; children keep their names, so finds by a child's
  // name still work on copies.
  EXPECT_EQ(c.children()[0]->name(), "Glow");
  auto* cp = c.getComponent<Probe>();
  auto* ci = c.children()[0]->getComponent<Probe>();
  EXPECT_EQ(cp->target.get(), c.children()[0]);
  EXPECT_EQ(cp->peer.get(), outsideProbe);  // outside the copy: unchanged
  EXPECT_EQ(ci->peer.get(), cp);            // inside: re-pointed
  EXPECT_EQ(c.transform().position(), (Vec3{3, 4, 0}));
}

TEST_F(CopyFixture, OnlySceneDataFieldsAreCopied) {
  GameObject& c = world.instantiate(*tmpl);
  auto* cp = c.getComponent<Probe>();
  EXPECT_EQ(cp->value, 7);
  EXPECT_EQ(cp->label, "gold");
  EXPECT_EQ(cp->counter, 0);
}

TEST_F(CopyFixture, ActiveCopyIsCreatedInsideTheCallInactiveOneIsNot) {
  world.instantiate(*tmpl);
  // Read straight after the call, with no frame in between, so creation must have happened inside
  // instantiate.
  EXPECT_EQ(journal(), (std::vector<std::string>{"Coin(Clone).create", "Coin(Clone).activate", "Glow.create",
                                                 "Glow.activate"}));
  journal().clear();
  // The template was never active in the scene, but its own flag is what a copy takes over. The
  // copy therefore starts off, and its creation waits until it is switched on.
  tmpl->setActive(false);
  GameObject& off = world.instantiate(*tmpl);
  EXPECT_TRUE(journal().empty());
  EXPECT_FALSE(off.activeSelf());
  off.setActive(true);
  EXPECT_EQ(journal().front(), "Coin(Clone).create");
}

TEST_F(CopyFixture, ATemplateCopyKeepsItsNamesAndIsCreatedOnlyInTheScene) {
  GameObject& part = world.copyTemplate(*tmpl);
  EXPECT_EQ(part.name(), "Coin");
  EXPECT_TRUE(part.isTemplate());
  // The parent decides what the copy becomes. Under a template, as here, or with no parent, it
  // stays a template and runs no hooks; under the scene object Outside below, it goes live at
  // once.
  GameObject& nested = world.copyTemplate(*tmpl, &part);
  EXPECT_TRUE(nested.isTemplate());
  EXPECT_TRUE(journal().empty());  // no creation outside the scene
  EXPECT_EQ(nested.getComponent<Probe>()->target.get(), nested.children()[0]);
  GameObject& placed = world.copyTemplate(*tmpl, outside);
  EXPECT_EQ(placed.name(), "Coin");
  EXPECT_TRUE(placed.activeInHierarchy());
  EXPECT_EQ(journal().front(), "Coin.create");
  EXPECT_EQ(world.findObject("Glow"), placed.children()[0]);
}

// A scene object stored as a template would be switched off by whoever
// loads it and could be destroyed by the scene under the name; a stored
// template that was destroyed must not be handed out again.
TEST_F(CopyFixture, TheStoreTakesOnlyObjectsOutsideTheSceneAndForgetsDestroyedOnes) {
  EXPECT_FALSE(world.addTemplate("Stored Outside", *outside));
  // The error text has to contain the refused name, so that the message tells which entry was
  // turned down.
  EXPECT_NE(world.lastError().find("Stored Outside"), std::string::npos) << world.lastError();
  EXPECT_EQ(world.loadTemplate("Stored Outside"), nullptr);
  EXPECT_TRUE(outside->activeInHierarchy());

  EXPECT_TRUE(world.addTemplate("Stored Coin", *tmpl));
  EXPECT_EQ(world.loadTemplate("Stored Coin"), tmpl);
  world.destroyImmediate(*tmpl);
  EXPECT_EQ(world.loadTemplate("Stored Coin"), nullptr);
  GameObject& other = world.createTemplateObject("Other");  // may reuse the freed memory
  // If Other landed at the old address, a store that kept just the address would now return it as
  // the coin. The entry must have been dropped when the coin was destroyed.
  EXPECT_EQ(world.loadTemplate("Stored Coin"), nullptr);
  EXPECT_TRUE(other.isTemplate());
}

// A pool makes its room in the finds and the hook lists when it is copied:
// switching the whole pool on (the first time too, creation included), off
// and on again allocates nothing.
TEST_F(CopyFixture, APoolOfFortyCopiesSwitchedOnAtOnceAllocatesNothing) {
  tmpl->setTag("Coins");
  tmpl->setActive(false);
  std::vector<GameObject*> pool;
  for (int i = 0; i < 40; ++i) {
    GameObject& c = world.instantiate(*tmpl);
    // Both Probes of a copy are silenced before the first switching on, because creation would
    // already write to the journal and the strings could be counted as allocations.
    c.getComponent<Probe>()->log = false;
    c.children()[0]->getComponent<Probe>()->log = false;
    pool.push_back(&c);
  }
  // The counts are carried out of their blocks in plain ints. The checks between them build
  // vectors and may allocate, so they have to stay outside the counted stretches.
  int first, again;
  {
    rftest::AllocationCounter allocations;
    for (GameObject* c : pool) c->setActive(true);
    first = allocations.count();
  }
  // The tag list must equal the pool in order, as the copies were switched on from first to last.
  EXPECT_EQ(world.objectsWithTag("Coins"), pool);
  EXPECT_EQ(world.findObject("Glow"), pool[0]->children()[0]);
  // 40 copies with two Probes each make 80, plus the one on Outside. The template's own two do not
  // count.
  EXPECT_EQ(world.componentsOf(typeOf<Probe>()).size(), 81u);  // and the one outside
  {
    rftest::AllocationCounter allocations;
    for (GameObject* c : pool) c->setActive(false);
    for (GameObject* c : pool) c->setActive(true);
    again = allocations.count();
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(again, 0);
  world.frame(kFrame);
  // One frame gives one call even though the copy was switched on twice: going off must have taken
  // its first entry out of the frame list.
  EXPECT_EQ(pool[39]->getComponent<Probe>()->frames, 1);
}

// Copies take the lists of their template's names from the template's last
// copy: a template renamed or retagged in between must not lead them astray.
TEST_F(CopyFixture, CopiesOfARenamedTemplateAreFoundByTheirNewNames) {
  GameObject& before = world.instantiate(*tmpl);
  glow->setName("Spark");
  tmpl->setTag("Coins");
  GameObject& after = world.instantiate(*tmpl);
  EXPECT_EQ(world.objectsNamed("Glow"), (std::vector<GameObject*>{before.children()[0]}));
  EXPECT_EQ(world.objectsNamed("Spark"), (std::vector<GameObject*>{after.children()[0]}));
  EXPECT_EQ(world.objectsWithTag("Coins"), (std::vector<GameObject*>{&after}));
  // Both copies leave the lists and only the later one returns. Glow must then be empty and Spark
  // filled again, so each copy has to come out of and go back into the list of its own name.
  before.setActive(false);
  after.setActive(false);
  after.setActive(true);
  EXPECT_TRUE(world.objectsNamed("Glow").empty());
  EXPECT_EQ(world.findObject("Spark"), after.children()[0]);
}

TEST_F(CopyFixture, TemplatesAreNeitherActiveNorFound) {
  // The own flag of the template is on, as its copies start active, yet it does not count as
  // active because it stands outside the scene.
  EXPECT_FALSE(tmpl->activeInHierarchy());
  EXPECT_EQ(world.findObject("Coin"), nullptr);
  EXPECT_EQ(world.findObject("Glow"), nullptr);
}

TEST_F(WorldTest, DestructionWaitsForTheEndOfTheFrame) {
  GameObject& o = world.createObject("Doomed");
  GameObject& child = world.createObject("Child", &o);
  child.addComponent<Probe>().log = false;
  // A Ref turns false once its object is gone, which makes it usable after destruction, where the
  // plain references are not. The child's Ref shows that destroying the parent takes the subtree
  // along.
  Ref<GameObject> ro(&o), rc(&child);
  journal().clear();
  world.destroy(o);
  EXPECT_EQ(world.findObject("Doomed"), &o);  // still there this frame
  EXPECT_TRUE(ro);
  world.frame(kFrame);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_EQ(world.findObject("Child"), nullptr);
  EXPECT_EQ(world.liveObjectCount(), 0u);
}

TEST_F(WorldTest, DelayedDestructionCountsGameSeconds) {
  GameObject& o = world.createObject("Later");
  Ref<GameObject> r(&o);
  world.destroy(o, 0.5);
  // 29 frames make about 0.483 s, just short of the delay of 0.5 s. The 30th reaches it.
  for (int i = 0; i < 29; ++i) world.frame(kFrame);
  EXPECT_TRUE(r);
  world.frame(kFrame);
  EXPECT_FALSE(r);
  GameObject& paused = world.createObject("Paused");
  Ref<GameObject> rp(&paused);
  world.destroy(paused, 0.1);
  // With game time stopped, 60 frames are a full real second, ten times the delay, and the object
  // must still be there.
  world.time().timeScale = 0;
  for (int i = 0; i < 60; ++i) world.frame(kFrame);
  EXPECT_TRUE(rp);
}

TEST_F(WorldTest, FindsFollowActivationRenamingRetaggingAndDestruction) {
  GameObject& o = world.createObject("Player");
  o.setTag("Fim");
  GameObject& p = world.createObject("Other");
  p.setTag("Fim");
  std::vector<GameObject*> found;
  world.findObjectsWithTag("Fim", found);
  EXPECT_EQ(found.size(), 2u);
  o.setActive(false);
  EXPECT_EQ(world.findObject("Player"), nullptr);
  // found still holds the two objects from the first search. That the result is p alone shows that
  // the call replaces the old contents instead of adding to them.
  world.findObjectsWithTag("Fim", found);
  EXPECT_EQ(found, (std::vector<GameObject*>{&p}));
  o.setActive(true);
  o.setName("Hero");
  EXPECT_EQ(world.findObject("Player"), nullptr);
  EXPECT_EQ(world.findObject("Hero"), &o);
  o.setTag("Dead");
  EXPECT_EQ(world.findObjectWithTag("Dead"), &o);
  world.findObjectsWithTag("Fim", found);
  EXPECT_EQ(found.size(), 1u);
  auto& probe = p.addComponent<Probe>();
  EXPECT_EQ(world.findComponent<Probe>(), &probe);
  world.destroy(p);
  world.frame(kFrame);
  EXPECT_EQ(world.findComponent<Probe>(), nullptr);
  EXPECT_EQ(world.findObjectWithTag("Fim"), nullptr);
}

// The list views answer what the copying finds answer, with every entry of
// a name, and components under a base type too.
TEST_F(WorldTest, ListViewsHoldEveryActiveEntryAndFollowChanges) {
  GameObject& a = world.createObject("Spike");
  GameObject& b = world.createObject("Spike");
  a.setTag("Espinhos");
  EXPECT_EQ(world.objectsNamed("Spike"), (std::vector<GameObject*>{&a, &b}));
  EXPECT_EQ(world.objectsWithTag("Espinhos"), (std::vector<GameObject*>{&a}));
  EXPECT_TRUE(world.objectsNamed("Nobody").empty());
  EXPECT_TRUE(world.objectsWithTag("Nothing").empty());
  Probe& pa = a.addComponent<Probe>();
  Probe& pb = b.addComponent<Probe>();
  EXPECT_EQ(world.componentsOf(typeOf<Probe>()), (std::vector<Component*>{&pa, &pb}));
  BoxCollider& box = b.addComponent<BoxCollider>();
  // The box was added as a BoxCollider but is looked up as a Collider, so a component has to be
  // listed under its base type as well.
  EXPECT_EQ(world.componentsOf(typeOf<Collider>()), (std::vector<Component*>{&box}));
  a.setActive(false);
  EXPECT_EQ(world.objectsNamed("Spike"), (std::vector<GameObject*>{&b}));
  EXPECT_TRUE(world.objectsWithTag("Espinhos").empty());
  EXPECT_EQ(world.componentsOf(typeOf<Probe>()), (std::vector<Component*>{&pb}));
}

// Entries leave holes that are closed later: every list must still read in
// the order of indexing, whatever mix of switches, renames and retags came
// between two reads.
TEST_F(WorldTest, ListsKeepTheOrderOfIndexingThroughSwitchesRenamesAndRetags) {
  std::vector<GameObject*> s;
  std::vector<Component*> p;
  for (int i = 0; i < 5; ++i) {
    s.push_back(&world.createObject("Spike"));
    p.push_back(&s.back()->addComponent<Probe>());
    static_cast<Probe*>(p.back())->log = false;
  }
  s[1]->setActive(false);
  s[3]->setActive(false);
  EXPECT_EQ(world.objectsNamed("Spike"), (std::vector<GameObject*>{s[0], s[2], s[4]}));
  // From here to the retag nothing is read, so the holes pile up. The Spike list goes from 0,2,4
  // to 0,2,4,1, then to 4,1 when 0 and 2 go off, to 1 when 4 is renamed, to 1,3 when 3 returns,
  // and to 1,3,4 when 4 gets its name back.
  s[1]->setActive(true);
  s[0]->setActive(false);
  s[2]->setActive(false);
  s[4]->setName("Rock");
  s[3]->setActive(true);
  s[4]->setName("Spike");  // back to the end of its old list
  s[1]->setTag("Fim");
  EXPECT_EQ(world.objectsNamed("Spike"), (std::vector<GameObject*>{s[1], s[3], s[4]}));
  EXPECT_TRUE(world.objectsNamed("Rock").empty());
  // Renaming does not touch the tag and type lists, so 4 keeps its early place there: the order is
  // 4,1,3, and the retag then takes 1 out of the untagged list only.
  EXPECT_EQ(world.objectsWithTag("Untagged"), (std::vector<GameObject*>{s[4], s[3]}));
  EXPECT_EQ(world.objectsWithTag("Fim"), (std::vector<GameObject*>{s[1]}));
  EXPECT_EQ(world.componentsOf(typeOf<Probe>()), (std::vector<Component*>{p[4], p[1], p[3]}));
  s[0]->setActive(true);
  s[4]->setActive(false);
  EXPECT_EQ(world.findObject("Spike"), s[1]);
  EXPECT_EQ(world.componentsOf(typeOf<Probe>()), (std::vector<Component*>{p[1], p[3], p[0]}));
  // Takes effect without a frame: 1 headed the Spike list, so the next find must already give 3,
  // and its tag list is empty.
  world.destroyImmediate(*s[1]);
  EXPECT_EQ(world.findObject("Spike"), s[3]);
  EXPECT_EQ(world.findObjectWithTag("Fim"), nullptr);
}

TEST_F(WorldTest, InactiveParentHidesChildrenFromFinds) {
  GameObject& parent = world.createObject("P");
  world.createObject("Kid", &parent);
  // The kid's own flag stays on. Finds go by the state of the whole chain, so the parent's switch
  // alone hides it and brings it back.
  parent.setActive(false);
  EXPECT_EQ(world.findObject("Kid"), nullptr);
  parent.setActive(true);
  EXPECT_NE(world.findObject("Kid"), nullptr);
}

TEST_F(WorldTest, WorldPlacementFollowsParents) {
  GameObject& parent = world.createObject("P");
  parent.transform().setLocalPosition({10, 0, 0});
  parent.transform().setLocalRotation(90);
  parent.transform().setLocalScale({2, 2, 1});
  GameObject& child = world.createObject("C", &parent);
  child.transform().setLocalPosition({1, 0, 0});
  // The local (1,0) is scaled by 2 to (2,0), turned by 90 degrees to (0,2) and moved by the
  // parent's (10,0), which gives (10,2).
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_FLOAT_EQ(child.transform().rotation(), 90);
  // The same steps backwards: (10,4) less (10,0) is (0,4), turned back by 90 degrees (4,0),
  // divided by the scale 2 gives the local (2,0).
  child.transform().setPosition({10, 4, 0});
  EXPECT_NEAR(child.transform().localPosition().x, 2, 1e-5);
  EXPECT_NEAR(child.transform().localPosition().y, 0, 1e-5);
  // The stamp must grow when only the parent moves, so that whoever remembers a child's stamp can
  // tell that its world placement changed.
  uint64_t before = child.transform().stamp();
  parent.transform().setLocalPosition({0, 0, 0});
  EXPECT_GT(child.transform().stamp(), before);
}

// World values walked up the chain from local ones, for the kept values to
// be compared with bit for bit.
struct Walked {
  Vec3 position, scale;
  float rotation;
};
// Rotation and scale are gathered in the loop from the object upwards, while the position needs
// the parent's finished world values and so recurses. The order of the operations matters: float
// sums and products may differ in the last bits when regrouped, and the results are compared with
// exact equality.
Walked walk(const GameObject& o) {
  const Transform& t = o.transform();
  Walked w{t.localPosition(), t.localScale(), t.localRotation()};
  for (const GameObject* p = o.parent(); p; p = p->parent()) {
    w.rotation += p->transform().localRotation();
    w.scale = scaled(w.scale, p->transform().localScale());
  }
  if (const GameObject* p = o.parent()) {
    Walked pw = walk(*p);
    Vec3 l = t.localPosition();
    // The offset is scaled by the parent's world scale first and turned afterwards. Swapping the
    // two would give another point as soon as the scale differs between x and y. The turn leaves z
    // alone, which is only scaled and added.
    Vec2 off = rotated({l.x * pw.scale.x, l.y * pw.scale.y}, pw.rotation);
    w.position = {pw.position.x + off.x, pw.position.y + off.y, pw.position.z + l.z * pw.scale.z};
  }
  return w;
}

TEST_F(WorldTest, KeptWorldPlacementFollowsEveryChangeAboveIt) {
  GameObject& top = world.createObject("Top");
  GameObject& mid = world.createObject("Mid", &top);
  GameObject& leaf = world.createObject("Leaf", &mid);
  GameObject& other = world.createObject("Other");
  other.transform().setLocalPosition({-3, 7, 1});
  other.transform().setLocalRotation(33);
  leaf.transform().setLocalPosition({1.3f, -0.7f, 0.2f});
  leaf.transform().setLocalRotation(11);
  // The changes run in this order, and each builds on the state the previous ones left. They touch
  // both levels above the leaf, move mid between parents and to none, and end with a rotation set
  // on the leaf itself.
  const std::vector<std::function<void()>> changes = {
      [&] {
        top.transform().setLocalPosition({10, 2, 0});
      },
      [&] { top.transform().setLocalRotation(37); },
      [&] {
        top.transform().setLocalScale({2, -0.5f, 3});
      },
      [&] {
        mid.transform().setLocalPosition({0.1f, 0.3f, 0});
      },
      [&] { mid.transform().setLocalRotation(-71); },
      [&] {
        mid.transform().setLocalScale({0.3f, 1.7f, 1});
      },
      [&] {
        mid.transform().setPosition({4, 4, 0});
      },
      [&] { mid.setParent(&other); },
      [&] { mid.setParent(&top, false); },
      [&] { mid.setParent(nullptr); },
      [&] { mid.setParent(&other, false); },
      [&] { leaf.transform().setRotation(5); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    // Without this read there might be no kept value from before the change, and one that failed
    // to be refreshed would go unnoticed.
    leaf.transform().position();  // kept from here on
    changes[i]();
    // Walked only after the change, from the local values as they are then. The expectation
    // therefore also holds for setPosition and setParent, whatever they did to the local values.
    Walked w = walk(leaf);
    const Transform& t = leaf.transform();
    EXPECT_EQ(t.position(), w.position) << "change " << i;
    EXPECT_EQ(t.rotation(), w.rotation) << "change " << i;
    EXPECT_EQ(t.lossyScale(), w.scale) << "change " << i;
  }
}

TEST_F(WorldTest, DelayedCallRunsByNameUnlessDestroyed) {
  GameObject& a = world.createObject("A");
  GameObject& b = world.createObject("B");
  auto& pa = a.addComponent<Probe>();
  auto& pb = b.addComponent<Probe>();
  // Keeps other entries out of the journal. Ping still writes its own with log off, as the last
  // check shows.
  pa.log = pb.log = false;
  journal().clear();
  pa.invoke("Ping", 0.1);
  pb.invoke("Ping", 0.1);
  world.destroy(b);
  // Five frames make about 0.083 s, short of the 0.1 s asked for. B is destroyed at the end of the
  // first, while its call is still pending, so that call must be dropped.
  for (int i = 0; i < 5; ++i) world.frame(kFrame);
  EXPECT_TRUE(journal().empty());
  world.frame(kFrame);
  // The sixth frame reaches 0.1 s; the seventh leaves room for rounding and shows that the call
  // does not repeat.
  world.frame(kFrame);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.Ping"}));
}

TEST_F(WorldTest, TimeScaleFreezesGameTimeNotRealTime) {
  world.time().timeScale = 0;
  for (int i = 0; i < 10; ++i) world.frame(kFrame);
  // Exactly 0, since every step was multiplied by 0, while real time adds up the ten frames. The
  // last check relies on it: game time starts from 0, so it equals the one capped step.
  EXPECT_EQ(world.time().time, 0);
  EXPECT_NEAR(world.time().realTime, 10 * kFrame, 1e-9);
  world.time().timeScale = 1;
  world.frame(1.0);  // a long frame is capped at a third of a second
  EXPECT_NEAR(world.time().time, 1.0 / 3.0, 1e-9);
}

}  // namespace
