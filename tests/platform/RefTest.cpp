#include "platform/Ref.h"

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/World.h"

using namespace rf;
using rftest::Probe;

namespace {

// Built without NDEBUG, -> and * of a Ref whose target is gone, or that never
// had one, stop with a message naming the Ref's type instead of reading
// freed memory; asking (get, bool) still answers null. With NDEBUG the check
// is not compiled, so there is nothing to show.
#ifndef NDEBUG
TEST(RefDeathTest, DereferencingAStaleOrNullRefStopsWithTheReason) {
  World world;
  GameObject& o = world.createObject("Doomed");
  Ref<GameObject> object(&o);
  Ref<Probe> component(&o.addComponent<Probe>());
  Ref<GameObject> none;
  EXPECT_EQ(object->name(), "Doomed");
  world.destroyImmediate(o);
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_FALSE(component);

  EXPECT_DEATH((void)object->name(),
               "runfire: a Ref<rf::GameObject> was dereferenced after its target was destroyed");
  EXPECT_DEATH((void)(*component).value,
               "runfire: a Ref<rftest::Probe> was dereferenced after its target was destroyed");
  EXPECT_DEATH((void)none->name(), "runfire: a null Ref<rf::GameObject> was dereferenced");
}
#endif

}  // namespace
