// The settings screen of the game's own menu: volumes in tenths within 0..1,
// fullscreen on and off, each change handed to the player's settings once.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProgressFixture.h"
#include "platform/PlayerPrefs.h"
#include "progress/Configuracoes.h"

using namespace progresstest;

namespace {

// Counts the changes, as the desktop writes each one into input.json.
class CountingPrefs : public rf::PlayerPrefs {
 public:
  int changes = 0;

 protected:
  void changed() override { ++changes; }
};

class ConfiguracoesTest : public ProgressFixture {
 protected:
  void SetUp() override {
    prefs.reset(0.8f, 1.0f, false);
    rf::installPlayerPrefs(&prefs);
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    load("Menu");
    screen = &component<Configuracoes>("Ajustes");
  }
  void TearDown() override { rf::installPlayerPrefs(nullptr); }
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
  EXPECT_FLOAT_EQ(component<rf::Slider>("Canvas/Configuracoes/Musica/Barra").value(), 80);
  EXPECT_EQ(text("TelaCheia/Texto"), "FULLSCREEN: OFF");
  ASSERT_TRUE(component<rf::Button>("Canvas/Configuracoes/Voltar").click());
  EXPECT_FALSE(object("Canvas/Configuracoes").activeSelf());
}

TEST_F(ConfiguracoesTest, VolumesStepByTenthsWithinTheRangeAndEachChangeIsHandedOnOnce) {
  screen->Abrir();
  for (int i = 0; i < 12; ++i) screen->MusicaMenos();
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

TEST(PlayerPrefs, VolumesAreClampedAndNonFiniteOnesRefused) {
  CountingPrefs p;
  p.setMusicVolume(3);
  EXPECT_EQ(p.musicVolume(), 1.0f);
  p.setEffectsVolume(-1);
  EXPECT_EQ(p.effectsVolume(), 0.0f);
  const int before = p.changes;
  p.setMusicVolume(std::numeric_limits<float>::quiet_NaN());
  p.setEffectsVolume(std::numeric_limits<float>::infinity());
  EXPECT_EQ(p.changes, before);
  EXPECT_EQ(p.musicVolume(), 1.0f);
  EXPECT_EQ(p.effectsVolume(), 0.0f);
}

}  // namespace
