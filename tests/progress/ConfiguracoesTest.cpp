// The settings screen of the game's own menu: volumes in tenths within 0..1,
// fullscreen on and off, each change handed to the player's settings once.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProgressFixture.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"
#include "progress/Configuracoes.h"

using namespace progresstest;

namespace {

// Counts the changes, as the desktop writes each one into input.json.
class CountingPrefs : public rf::PlayerPrefs {
 public:
  int changes = 0;
  std::string lastButton;

 protected:
  // The button may be null; the change still counts, and lastButton keeps its earlier name.
  void changed(const rf::Bindings::Button* b) override {
    ++changes;
    if (b) lastButton = b->name;
  }
};

class ConfiguracoesTest : public ProgressFixture {
 protected:
  void SetUp() override {
    // Set and installed before the menu loads, so the screen starts from known values.
    prefs.reset(0.8f, 1.0f, false);
    rf::installPlayerPrefs(&prefs);
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    load("Menu");
    screen = &component<Configuracoes>("Canvas/Configuracoes");
  }
  void TearDown() override {
    // Key capture and the installed settings are global. They are released here because prefs dies
    // with the fixture and a test may end while a key is still being asked for.
    rf::input().setKeyCapture(false);
    rf::installPlayerPrefs(nullptr);
  }
  std::string text(const char* row) { return label((std::string("Canvas/Configuracoes/") + row).c_str()); }
  CountingPrefs prefs;
  Configuracoes* screen = nullptr;
};

TEST_F(ConfiguracoesTest, OpensFromTheMenuShowingThePlayersSettings) {
  EXPECT_FALSE(object("Canvas/Configuracoes").activeSelf());
  ASSERT_TRUE(component<rf::Button>("Canvas/Ajustar").click());
  EXPECT_TRUE(object("Canvas/Configuracoes").activeSelf());
  EXPECT_EQ(text("Musica/Valor"), "80%");
  EXPECT_EQ(text("Efeitos/Valor"), "100%");
  // The slider works in percent, not in the 0..1 of the settings.
  EXPECT_FLOAT_EQ(component<rf::Slider>("Canvas/Configuracoes/Musica/Barra").value(), 80);
  EXPECT_EQ(text("TelaCheia/Texto"), "FULLSCREEN: OFF");
  ASSERT_TRUE(component<rf::Button>("Canvas/Configuracoes/Voltar").click());
  EXPECT_FALSE(object("Canvas/Configuracoes").activeSelf());
}

TEST_F(ConfiguracoesTest, VolumesStepByTenthsWithinTheRangeAndEachChangeIsHandedOnOnce) {
  screen->Abrir();
  for (int i = 0; i < 12; ++i) screen->MusicaMenos();
  // Compared exactly: repeatedly subtracting 0.1f could stop just beside 0, so the steps have to
  // land on the end itself. The same holds for 1 on the way up.
  EXPECT_EQ(prefs.musicVolume(), 0.0f);
  EXPECT_EQ(prefs.changes, 8) << "from 0.8 to 0 in eight steps; presses at 0 change nothing";
  EXPECT_EQ(text("Musica/Valor"), "0%");
  for (int i = 0; i < 10; ++i) screen->MusicaMais();
  EXPECT_EQ(prefs.musicVolume(), 1.0f) << "ten tenths make exactly one";
  screen->EfeitosMais();
  EXPECT_EQ(prefs.effectsVolume(), 1.0f);
  screen->EfeitosMenos();
  EXPECT_FLOAT_EQ(prefs.effectsVolume(), 0.9f);
  EXPECT_EQ(text("Efeitos/Valor"), "90%");
  EXPECT_FLOAT_EQ(component<rf::Slider>("Canvas/Configuracoes/Efeitos/Barra").value(), 90);

  screen->AlternarTelaCheia();
  EXPECT_TRUE(prefs.isFullscreen());
  EXPECT_EQ(text("TelaCheia/Texto"), "FULLSCREEN: ON");
  screen->AlternarTelaCheia();
  EXPECT_FALSE(prefs.isFullscreen());
}

// Remapping JUMP: the keys the player presses, one a frame, and what follows.
TEST_F(ConfiguracoesTest, ANewKeyReplacesTheActionsKeysEscapeCancelsAndAnotherActionsKeyIsRefused) {
  // Copied before any remapping, as the keys expected after a refusal or a cancel.
  const std::vector<std::string> defaults = rf::Bindings::defaults().findButton("Jump")->keys;
  struct Case {
    const char* name;
    std::vector<std::string> pressed;
    std::vector<std::string> keys;  // Jump's afterwards
    const char* message;
    bool asking;  // still asking afterwards
  } cases[] = {
      {"a free key", {"K"}, {"K"}, "JUMP: K", false},
      {"a key of its own", {"Space"}, {"Space"}, "JUMP: SPACE", false},
      {"another action's key, any case",
       {"s"},
       defaults,
       "S IS DROP'S KEY: PRESS ANOTHER (ESCAPE CANCELS)",
       true},
      {"refused, then a free one", {"S", "Left Shift"}, {"Left Shift"}, "JUMP: LEFT SHIFT", false},
      {"escape", {"Escape"}, defaults, "JUMP IS UNCHANGED", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.resetBindings(rf::Bindings::defaults());
    // Cleared after the bindings are reset, so only what the remapping does is counted.
    prefs.changes = 0;
    screen->Abrir();
    screen->Remapear("Jump");
    EXPECT_TRUE(rf::input().isCapturingKey());
    EXPECT_EQ(text("Pulo/Teclas"), "...");
    for (const std::string& k : c.pressed) {
      rf::input().captureKey(k);
      // The screen takes up a captured key in a frame, so each key gets its own. With "S" then
      // "Left Shift", the first frame refuses and keeps asking, the second accepts.
      frames(1);
    }
    EXPECT_EQ(prefs.bindings().findButton("Jump")->keys, c.keys);
    // Choosing Space counts as a change although Jump already had it: the list shrinks from three
    // keys to one.
    EXPECT_EQ(prefs.changes, c.keys == defaults ? 0 : 1) << "written once, when it changed";
    EXPECT_EQ(text("Aviso"), c.message);
    EXPECT_EQ(rf::input().isCapturingKey(), c.asking);
    // The index is negative when no action is waiting for a key.
    EXPECT_EQ(screen->remapeando() >= 0, c.asking);
    if (!c.asking) {
      EXPECT_NE(text("Pulo/Teclas"), "...");
    }
    // After the refused "s" the screen is still asking, so here closing is what ends the capture.
    screen->Fechar();
    EXPECT_FALSE(rf::input().isCapturingKey()) << "closing ends the question";
  }
  EXPECT_EQ(prefs.lastButton, "Jump");
}

TEST_F(ConfiguracoesTest, TheKeyListShowsEachActionsKeysAndTheMenuKeysAreOffWhileOpen) {
  // The texts below are those of the default keys, joined by " / " and in capitals.
  prefs.resetBindings(rf::Bindings::defaults());
  screen->Abrir();
  EXPECT_EQ(text("Pulo/Teclas"), "UP / W / SPACE");
  EXPECT_EQ(text("Descer/Teclas"), "DOWN / S");
  EXPECT_EQ(text("Tiro/Teclas"), "J");
  EXPECT_EQ(text("Pausa/Teclas"), "ESCAPE / P");
  EXPECT_FALSE(object("Canvas/AtalhoJogar").activeSelf()) << "Space would start a run behind the screen";
  EXPECT_FALSE(object("Canvas/Escape").activeSelf());
  screen->Fechar();
  // Closing must switch both objects on again, or the menu would stay without its keys.
  EXPECT_TRUE(object("Canvas/AtalhoJogar").activeSelf());
  EXPECT_TRUE(object("Canvas/Escape").activeSelf());
}

TEST(PlayerPrefs, VolumesAreClampedAndNonFiniteOnesRefused) {
  CountingPrefs p;
  p.setMusicVolume(3);
  EXPECT_EQ(p.musicVolume(), 1.0f);
  p.setEffectsVolume(-1);
  EXPECT_EQ(p.effectsVolume(), 0.0f);
  // Taken after the two clamped calls, so that only the refused values are measured.
  const int before = p.changes;
  // NaN fails every comparison and could slip through a plain clamp, so it needs a refusal of its
  // own.
  p.setMusicVolume(std::numeric_limits<float>::quiet_NaN());
  // Infinity is refused too, not clamped to 1: the effects volume stays at 0.
  p.setEffectsVolume(std::numeric_limits<float>::infinity());
  EXPECT_EQ(p.changes, before);
  EXPECT_EQ(p.musicVolume(), 1.0f);
  EXPECT_EQ(p.effectsVolume(), 0.0f);
}

}  // namespace
