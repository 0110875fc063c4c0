// The desktop's rewarded video: what each way out of it reports, when, and
// that it leaves the game's time to the game, as the scripted service does.

#ifdef RUNFIRE_HAVE_SDL

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/World.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/SdlRewardedVideo.h"
#include "platform/sdl/SdlTestSupport.h"
#include "platform/sdl/SdlTextCache.h"

namespace {

using namespace rf;

// Runs the desktop's rewarded video through simulated clicks, a key, a touch and frames of the
// World, and checks which result reaches the callback and after how many seconds. Each test
// installs the video as the World's service, calls show(), feeds it input, then runs frames,
// because answers are delivered from the frames and not from show() or handle(). The last two
// tests cover a second request made while one is showing, and the countdown with its drawing on an
// offscreen renderer.
constexpr int kW = 1280, kH = 720;

// The service the World's frames update, for one test.
struct Installed {
  explicit Installed(RewardedVideoService& s) { installRewardedVideo(&s); }
  // Tests declare this after the video, so it is destroyed first and the service is withdrawn
  // before the video it points to goes.
  ~Installed() { installRewardedVideo(nullptr); }
};

SDL_Event click(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<Sint32>(x);
  e.button.y = static_cast<Sint32>(y);
  return e;
}

struct VideoCase {
  const char* name;
  bool fails;
  enum Action { Watch, ClickSkip, ClickBeside, PressEscape, TapSkip } action;
  VideoResult result;
  // Counted in frames of 0.25: 0.25 means the first frame after the input, 5 means the full video
  // of twenty frames.
  double reportedAfter;  // real seconds of frames
};

class RewardedVideoScreen : public ::testing::TestWithParam<VideoCase> {};

TEST_P(RewardedVideoScreen, ReportsOnceOnTheFrameLoop) {
  const VideoCase& c = GetParam();
  rftest::startSdl();
  World world;
  world.time().timeScale = 1;
  SdlRewardedVideo video;
  Installed installed(video);
  video.setAlwaysFails(c.fails);
  video.setOutput(kW, kH, 1, 1);

  std::vector<VideoResult> results;
  video.show("reawardedVideo", [&](VideoResult r) { results.push_back(r); });
  EXPECT_TRUE(results.empty()) << c.name << ": never inside show()";
  // A video set to fail is not showing even now, yet its Failed result still waits for the first
  // frame.
  EXPECT_EQ(video.isShowing(), !c.fails) << c.name;
  EXPECT_EQ(world.time().timeScale, 1) << c.name << ": freezing the game is the caller's";

  SDL_FRect skip = video.skipRect();
  float sx = skip.x + skip.w / 2, sy = skip.y + skip.h / 2;
  switch (c.action) {
    case VideoCase::Watch:
      break;
    case VideoCase::ClickSkip:
      video.handle(click(SDL_MOUSEBUTTONDOWN, sx, sy));
      video.handle(click(SDL_MOUSEBUTTONUP, sx, sy));
      break;
    case VideoCase::ClickBeside:
      // One button height above the centre is half a height above the top edge, so both press and
      // release miss the button.
      video.handle(click(SDL_MOUSEBUTTONDOWN, sx, sy - skip.h));
      video.handle(click(SDL_MOUSEBUTTONUP, sx, sy - skip.h));
      break;
    case VideoCase::PressEscape: {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_ESCAPE;
      video.handle(e);
      break;
    }
    case VideoCase::TapSkip: {
      SDL_Event e{};
      e.type = SDL_FINGERUP;
      // SDL gives finger positions as fractions of the window, so the pixel position is divided by
      // the size passed to setOutput.
      e.tfinger.x = sx / kW;
      e.tfinger.y = sy / kH;
      video.handle(e);
      break;
    }
  }

  double seconds = 0;
  // The limit of 10 seconds ends the loop if no answer comes, and the size check below then fails.
  // Quarters add up exactly in binary, so the sum of frames has no rounding error.
  while (results.empty() && seconds < 10) {
    world.frame(0.25);  // the World hands the frame's real time to the service
    seconds += 0.25;
  }
  ASSERT_EQ(results.size(), 1u) << c.name;
  EXPECT_EQ(results[0], c.result) << c.name;
  EXPECT_NEAR(seconds, c.reportedAfter, 1e-9) << c.name;
  EXPECT_FALSE(video.isShowing()) << c.name;
  EXPECT_EQ(world.time().timeScale, 1) << c.name << ": the time scale is untouched";
  for (int i = 0; i < 8; ++i) world.frame(0.25);
  EXPECT_EQ(results.size(), 1u) << c.name << ": once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedVideoScreen,
    ::testing::Values(VideoCase{"watched_to_the_end", false, VideoCase::Watch, VideoResult::Finished, 5},
                      VideoCase{"skip_clicked", false, VideoCase::ClickSkip, VideoResult::Skipped, 0.25},
                      VideoCase{"click_beside_skip", false, VideoCase::ClickBeside, VideoResult::Finished, 5},
                      VideoCase{"escape", false, VideoCase::PressEscape, VideoResult::Skipped, 0.25},
                      VideoCase{"skip_tapped", false, VideoCase::TapSkip, VideoResult::Skipped, 0.25},
                      VideoCase{"set_to_fail", true, VideoCase::Watch, VideoResult::Failed, 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RewardedVideoScreen, ASecondRequestWhileShowingFails) {
  World world;
  SdlRewardedVideo video;
  Installed installed(video);
  std::vector<VideoResult> first, second;
  video.show("a", [&](VideoResult r) { first.push_back(r); });
  video.show("b", [&](VideoResult r) { second.push_back(r); });
  // One frame delivers the refusal of "b" while "a" goes on, with its callback still uncalled.
  world.frame(0.25);
  EXPECT_EQ(second, std::vector<VideoResult>{VideoResult::Failed});
  EXPECT_TRUE(first.empty());
  EXPECT_TRUE(video.isShowing());
}

TEST(RewardedVideoScreen, CountsDownAndDraws) {
  // Declared first so that the renderer outlives the text cache and the painter that use it.
  rftest::Offscreen screen(kW, kH);
  SdlTextCache text(screen.renderer(), rftest::kTestFont);
  SdlPainter painter(screen.renderer(), &text);
  World world;
  SdlRewardedVideo video;
  Installed installed(video);
  video.setOutput(kW, kH, 1, 1);
  video.show("reawardedVideo", [](VideoResult) {});
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    // Read before the second's four frames run: after 0, 1, 2 and 3 seconds the video has 5, 4, 3
    // and 2 left. Painting below happens at 4 seconds, before the end.
    shown.push_back(video.secondsLeft());
    for (int q = 0; q < 4; ++q) world.frame(0.25);
  }
  EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2}));
  video.paint(screen.renderer(), painter);
  // The rectangle counts y from the top and at() counts from the bottom, hence the flip. The left
  // column at half height is part of the frame.
  SDL_FRect skip = video.skipRect();
  // The Skip button is dark with a white label and a white frame.
  EXPECT_EQ(screen.at(static_cast<int>(skip.x), kH - 1 - static_cast<int>(skip.y + skip.h / 2)),
            (rftest::Rgb{255, 255, 255}));
  EXPECT_GE(text.rendered(), 3u);  // the title, the countdown and the button's label
}

}  // namespace

#endif  // RUNFIRE_HAVE_SDL
