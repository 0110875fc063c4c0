// Snapshots of the run values: what tests use to leave the process as they found it.

#include <gtest/gtest.h>

#include <string>

#include "platform/RunState.h"

namespace {

struct Held {
  static bool flag;
  static int count;
  static float speed;
  static double clock;
  static std::string scene;
};
bool Held::flag = false;
int Held::count = 0;
float Held::speed = 0;
double Held::clock = 0;
std::string Held::scene;

// Each line lists a value under its class and field name, such as "Held.count", the name the tests
// below look for in a snapshot.
RF_RUN_VALUE(Held, flag)
RF_RUN_VALUE(Held, count)
RF_RUN_VALUE(Held, speed)
RF_RUN_VALUE(Held, clock)
RF_RUN_VALUE(Held, scene)

void set(bool flag, int count, float speed, double clock, const char* scene) {
  Held::flag = flag;
  Held::count = count;
  Held::speed = speed;
  Held::clock = clock;
  Held::scene = scene;
}

TEST(RunState, RestorePutsBackEveryKindOfValueAndTheHashWithIt) {
  set(true, 3, 1.5f, 0.25, "Jogo");
  const uint64_t before = rf::RunState::hash();
  const rf::RunStateSnapshot saved = rf::RunState::snapshot();

  set(false, -7, -0.0f, 1e300, "Menu with a much longer name than the small string buffer");
  // All five values differ by now, and the new scene name is much longer than the saved one, so
  // restoring has to undo a change in each.
  EXPECT_NE(rf::RunState::hash(), before);
  rf::RunState::restore(saved);

  EXPECT_TRUE(Held::flag);
  EXPECT_EQ(Held::count, 3);
  EXPECT_EQ(Held::speed, 1.5f);
  EXPECT_EQ(Held::clock, 0.25);
  EXPECT_EQ(Held::scene, "Jogo");
  EXPECT_EQ(rf::RunState::hash(), before);
  set(false, 0, 0, 0, "");
}

TEST(RunState, RestoreSkipsNamesNoLongerListedAndLeavesUnsavedValuesAlone) {
  set(true, 3, 1.5f, 0.25, "Jogo");
  rf::RunStateSnapshot saved = rf::RunState::snapshot();
  // A saved name nothing lists (sorted in among the real ones), and one value left out.
  saved.values.insert(saved.values.begin(), {"Held.aaa", 99});
  std::erase_if(saved.values, [](const rf::RunStateSnapshot::Saved& s) { return s.name == "Held.count"; });

  set(false, 8, 2, 1, "Menu");
  // The stray name comes first in the snapshot; skipping it must not keep the later names from
  // finding their values. flag, speed and scene return to true, 1.5 and "Jogo", while count keeps
  // the 8 set after the snapshot.
  rf::RunState::restore(saved);
  EXPECT_TRUE(Held::flag);
  EXPECT_EQ(Held::count, 8) << "not in the snapshot";
  EXPECT_EQ(Held::speed, 1.5f);
  EXPECT_EQ(Held::scene, "Jogo");
  set(false, 0, 0, 0, "");
}

TEST(RunState, ASavedValueOfAnotherKindIsNotWrittenThrough) {
  set(false, 5, 0, 0, "");
  rf::RunStateSnapshot saved = rf::RunState::snapshot();
  // The saved int is swapped for a string. Restoring must leave count at 5 and not write the
  // string into an int's storage.
  for (auto& s : saved.values)
    if (s.name == "Held.count") s.value = std::string("five");
  rf::RunState::restore(saved);
  EXPECT_EQ(Held::count, 5);
  set(false, 0, 0, 0, "");
}

}  // namespace
