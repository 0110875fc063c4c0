// The desktop frame: "Jogo" played by the bot (seed 3, fixed frames of 1/60 s)
// and its draw list painted at 1280 × 720 by two renderers side by side in
// one run, each on a window of its own:
//   - soft_ms: SDL's "software" render driver, painting and presenting (SDL
//     runs the queued drawing at present), the goal being 8 ms;
//   - default_ms: the renderer SDL picks first (accelerated where a driver
//     offers one), its CPU time for the same, printed beside it with the
//     driver's name in the label;
//   - p99 of each, over the painted frames.
// The world is played 10 seconds unpainted, then painted 60 frames before the
// 300 that are measured (text textures are made on first use). After each
// timed frame the renderer is made to finish it, untimed (a one-pixel read
// waits for the GPU or for Mesa's llvmpipe threads), so that neither
// renderer is timed while the other's threads still draw on the same cores.
// Without a display SDL_VIDEODRIVER is set to "offscreen".
//
// RUNFIRE_BENCH_FRAMES=DIR keeps every 60th measured frame of each renderer
// as DIR/NAME_FRAME.bmp; when the file is already there the frame is
// compared with it instead, and the largest channel difference and the
// number of differing pixels are printed (0 and 0: the same picture). Take
// the pictures with one build and compare them with another.
// The machine may be shared: ratios inside one run hold, absolute times vary.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/Session.h"
#include "platform/Art.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/SdlTextCache.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kUnpainted = 600, kPaintWarmup = 60, kMeasured = 300, kKeepEvery = 60;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One window with its renderer, text cache and painter, every picture loaded.
struct Target {
  std::string name, driver;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<rf::SdlTextCache> text;
  std::unique_ptr<rf::SdlPainter> painter;
  std::vector<double> ms;
  int worstDifference = 0;
  long differingPixels = 0;

  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() {
    painter.reset();
    text.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  bool open(const char* label, bool software, const rf::PictureStore& art, std::string& error) {
    name = label;
    window = SDL_CreateWindow(label, 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    if (!window) return error = SDL_GetError(), false;
    renderer =
        software ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return error = SDL_GetError(), false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) driver = info.name;
    text = std::make_unique<rf::SdlTextCache>(renderer, kFont);
    painter = std::make_unique<rf::SdlPainter>(renderer, text->isOpen() ? text.get() : nullptr);
    if (!painter->addPictures(art, error)) return false;
    return true;
  }

  void paint(const rf::DrawList& list, double seconds, bool measured, int frame, const char* keepDir) {
    const auto t0 = Clock::now();
    painter->paint(list, seconds);
    text->endFrame();
    SDL_RenderFlush(renderer);
    const auto t1 = Clock::now();
    if (keepDir && measured && frame % kKeepEvery == 0) keep(keepDir, frame);
    const auto t2 = Clock::now();
    SDL_RenderPresent(renderer);
    const auto t3 = Clock::now();
    if (measured) ms.push_back(std::chrono::duration<double, std::milli>((t1 - t0) + (t3 - t2)).count());
    finish();
  }

  // Waits until the renderer has drawn everything queued so far.
  void finish() {
    const SDL_Rect one{0, 0, 1, 1};
    uint32_t pixel = 0;
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  }

  // Writes the frame, or compares it with the one written before.
  void keep(const char* dir, int frame) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0) {
      const std::string path = std::string(dir) + "/" + name + "_" + std::to_string(frame) + ".bmp";
      if (!std::filesystem::exists(path)) {
        SDL_SaveBMP(s, path.c_str());
      } else if (SDL_Surface* loaded = SDL_LoadBMP(path.c_str())) {
        SDL_Surface* ref = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        if (ref && ref->w == s->w && ref->h == s->h) {
          for (int y = 0; y < s->h; ++y) {
            const auto* a = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            const auto* b = static_cast<const uint8_t*>(ref->pixels) + y * ref->pitch;
            for (int x = 0; x < s->w; ++x) {
              int d = 0;
              for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[x * 3 + c] - b[x * 3 + c]));
              worstDifference = std::max(worstDifference, d);
              differingPixels += d != 0;
            }
          }
        }
        if (ref) SDL_FreeSurface(ref);
      }
    }
    SDL_FreeSurface(s);
  }

  double mean() const {
    double t = 0;
    for (double v : ms) t += v;
    return ms.empty() ? 0 : t / static_cast<double>(ms.size());
  }
  double p99() const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() * 99 / 100];
  }
};

void BM_DesktopFrameJogo(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!std::getenv("SDL_VIDEODRIVER") && !(display && *display)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const std::string dir = (std::filesystem::temp_directory_path() / "runfire_render_bench").string();
  std::filesystem::remove_all(dir);
  const char* keepDir = std::getenv("RUNFIRE_BENCH_FRAMES");
  if (keepDir) std::filesystem::create_directories(keepDir);
  rf::Options options;
  options.bot = true;
  options.dataDir = dir;
  rf::input().setScreenSize(kWidth, kHeight);
  for (auto _ : state) {
    rf::Session session(options);
    std::string error;
    if (!session.start("Jogo", 3, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    rf::World& world = session.world();
    rf::PictureStore art;
    art.load(world.assetRoot(), error);
    Target soft, picked;
    if (!soft.open("soft", true, art, error) || !picked.open("default", false, art, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    rf::DrawSystem* draw = world.system<rf::DrawSystem>();
    rf::Bot bot;
    std::vector<rf::ScriptAction> actions;
    for (int i = 0; i < kUnpainted + kPaintWarmup + kMeasured; ++i) {
      actions.clear();
      bot.think(world, actions);
      for (const rf::ScriptAction& a : actions) session.apply(a);
      world.frame(kFrame);
      if (i < kUnpainted) continue;
      const bool measured = i >= kUnpainted + kPaintWarmup;
      const int n = i - kUnpainted - kPaintWarmup;
      soft.paint(draw->drawList(), world.time().time, measured, n, keepDir);
      picked.paint(draw->drawList(), world.time().time, measured, n, keepDir);
    }
    state.counters["soft_ms"] = soft.mean();
    state.counters["soft_p99_ms"] = soft.p99();
    state.counters["default_ms"] = picked.mean();
    state.counters["default_p99_ms"] = picked.p99();
    state.counters["items"] = static_cast<double>(draw->drawList().items().size());
    if (keepDir) {
      state.counters["soft_worst_difference"] = soft.worstDifference;
      state.counters["soft_differing_pixels"] = static_cast<double>(soft.differingPixels);
      state.counters["default_worst_difference"] = picked.worstDifference;
      state.counters["default_differing_pixels"] = static_cast<double>(picked.differingPixels);
    }
    state.SetLabel("default driver: " + picked.driver);
    session.finish();
  }
  std::filesystem::remove_all(dir);
  TTF_Quit();
  SDL_Quit();
}
BENCHMARK(BM_DesktopFrameJogo)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
