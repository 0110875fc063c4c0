// The mixer back end on SDL's dummy audio driver: which sounds keep their
// channel when more play than there are channels.

#ifdef RUNFIRE_HAVE_SDL

#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/SdlSoundBackend.h"
#include "platform/sdl/SdlTestSupport.h"

namespace {

using namespace rf;

SoundEvent event(SoundEventKind kind, ClipId clip, uint32_t source, bool music = false, bool loop = false) {
  SoundEvent e;
  e.kind = kind;
  e.clip = clip;
  e.source = HandleId{source, 1};
  e.music = music;
  e.loop = loop;
  return e;
}

struct BurstCase {
  const char* name;
  bool music;  // the sound that must survive is music
  bool loop;
};

class ShotBurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(ShotBurst, RecyclesShotsAndKeepsOtherSounds) {
  const BurstCase& c = GetParam();
  rftest::startSdl();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    SdlSoundBackend sound;
    std::string why;
    ASSERT_TRUE(sound.open(&why)) << why;
    // Ten seconds each, so nothing ends by itself while the test runs.
    std::vector<int16_t> samples(SdlSoundBackend::kSampleRate * 10, 1200);
    ClipId coin = ClipCatalogue::id("test burst coin"), shot = ClipCatalogue::id("test burst shot");
    sound.addClip(coin, samples.data(), samples.size());
    sound.addClip(shot, samples.data(), samples.size());

    sound.play(event(c.loop ? SoundEventKind::Play : SoundEventKind::OneShot, coin, 1, c.music, c.loop));
    for (int i = 0; i < 3 * SdlSoundBackend::kEffectChannels; ++i)
      sound.play(event(SoundEventKind::OneShot, shot, 2, false, false));

    EXPECT_TRUE(sound.isSounding(coin)) << c.name;
    EXPECT_TRUE(sound.isSounding(shot)) << c.name;
    int effects = SdlSoundBackend::kEffectChannels;
    EXPECT_EQ(sound.soundingEffects(), effects) << c.name;

    sound.stop(event(SoundEventKind::Stop, shot, 2));  // a source's stop ends its one-shots
    EXPECT_FALSE(sound.isSounding(shot)) << c.name;
    EXPECT_TRUE(sound.isSounding(coin)) << c.name;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShotBurst,
                         ::testing::Values(BurstCase{"coin_one_shot", false, false},
                                           BurstCase{"looping_effect", false, true},
                                           BurstCase{"music_track", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif  // RUNFIRE_HAVE_SDL
