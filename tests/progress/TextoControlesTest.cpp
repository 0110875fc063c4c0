// Labels that name this machine's controls from the player's bindings.

#include <gtest/gtest.h>

#include "platform/Bindings.h"
#include "progress/TextoControles.h"

namespace {

// Each row pairs a format with one set of bindings, and the row's name is printed when it fails.
// Unknown names and an unclosed brace come through unchanged.
TEST(TextoControles, NamesTheBoundKeysAndPadAndFallsBackWithoutAKeyboard) {
  rf::Bindings remapped = rf::Bindings::defaults();
  remapped.setKeys("Jump", {"k"});
  rf::Bindings touch = rf::Bindings::defaults();
  // An empty key list empties the whole label: the row expects "", not "PRESS " with a gap.
  touch.setKeys("Jump", {});
  const struct {
    const char* name;
    // A reference bound inside these braces keeps a temporary alive as long as the array, so
    // defaults() may be passed directly.
    const rf::Bindings& bindings;
    const char* formato;
    const char* expected;
  } cases[] = {
      {"the defaults", rf::Bindings::defaults(), "PRESS {Jump} OR CLICK TO START",
       "PRESS UP / W / SPACE OR CLICK TO START"},
      {"a remapped key, in capitals", remapped, "PRESS {Jump}", "PRESS K"},
      {"pad inputs as the pad shows them", rf::Bindings::defaults(), "{Jump:pad}",
       "A / D-PAD UP / LEFT STICK UP"},
      {"two buttons and the pad", rf::Bindings::defaults(), "{Slide} DROPS, {Fire:pad} FIRES",
       "DOWN / S DROPS, X / RIGHT SHOULDER FIRES"},
      {"no key for a named button", touch, "PRESS {Jump}", ""},
      {"not a button, an open brace", rf::Bindings::defaults(), "{Nope} {Pause", "{Nope} {Pause"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextoControles::preencher(c.formato, c.bindings), c.expected) << c.name;
}

}  // namespace
