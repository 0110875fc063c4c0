// The settings store under the game's heaviest write pattern: the game-over
// coin count writes "Coins" every frame for a second. What matters is that the
// frame pays only for a memory write and that the disk sees a few file
// replacements, each soon after the writes it carries.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// A data folder under /tmp for one benchmark, removed afterwards.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/runfire-settings-bench-XXXXXX";
    if (::mkdtemp(pattern)) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

rf::SettingsStore::Options optionsFor(const fs::path& dir) {
  rf::SettingsStore::Options o;
  o.dir = dir;
  return o;
}

void BM_CoinCountOneSecond(benchmark::State& state) {
  for (auto _ : state) {
    TempDir dir;
    rf::SettingsStore store(optionsFor(dir.path()));

    // Save completion times, watched from outside the store.
    std::atomic<bool> watching{true};
    std::vector<Clock::time_point> saves;
    std::thread watcher([&] {
      uint64_t seen = 0;
      while (watching.load()) {
        const uint64_t now = store.diskWrites();
        if (now != seen) {
          seen = now;
          saves.push_back(Clock::now());
        }
        std::this_thread::sleep_for(200us);
      }
    });

    Clock::duration setterTotal{};
    Clock::duration setterMax{};
    Clock::time_point lastWrite;
    const auto start = Clock::now();
    for (int frame = 1; frame <= 60; ++frame) {
      const auto before = Clock::now();
      store.setFloat("Coins", 5.0f * static_cast<float>(frame));
      lastWrite = Clock::now();
      setterTotal += lastWrite - before;
      setterMax = std::max(setterMax, lastWrite - before);
      if (frame < 60) std::this_thread::sleep_until(start + frame * 16667us);
    }
    while (store.hasUnsavedChanges()) std::this_thread::sleep_for(100us);
    const auto onDisk = Clock::now();
    std::this_thread::sleep_for(2ms);
    watching = false;
    watcher.join();

    Clock::duration longestGap{};
    for (std::size_t i = 1; i < saves.size(); ++i) longestGap = std::max(longestGap, saves[i] - saves[i - 1]);
    state.counters["replacements"] = static_cast<double>(store.diskWrites());
    state.counters["setterTotal_us"] = us(setterTotal);
    state.counters["setterMax_us"] = us(setterMax);
    state.counters["lastWriteToDisk_ms"] = ms(onDisk - lastWrite);
    state.counters["longestGapBetweenSaves_ms"] = ms(longestGap);
  }
}
BENCHMARK(BM_CoinCountOneSecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One isolated write: waits the gather delay, then one file replacement.
void BM_SingleWriteToDisk(benchmark::State& state) {
  TempDir dir;
  rf::SettingsStore store(optionsFor(dir.path()));
  float coins = 0.0f;
  for (auto _ : state) {
    store.setFloat("Coins", ++coins);
    while (store.hasUnsavedChanges()) std::this_thread::sleep_for(100us);
  }
  state.counters["replacements"] = static_cast<double>(store.diskWrites());
}
BENCHMARK(BM_SingleWriteToDisk)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// flush(): what a scene change or exit waits for (write, fsync, rename, folder fsync).
void BM_FlushOneChange(benchmark::State& state) {
  TempDir dir;
  rf::SettingsStore store(optionsFor(dir.path()));
  for (int i = 0; i < 13; ++i) store.setFloat("key" + std::to_string(i), static_cast<float>(i));
  float coins = 0.0f;
  for (auto _ : state) {
    store.setFloat("Coins", ++coins);
    benchmark::DoNotOptimize(store.flush());
  }
}
BENCHMARK(BM_FlushOneChange)->Iterations(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The frame's side: a write to a key already present, with the writer live.
void BM_SetExistingKey(benchmark::State& state) {
  TempDir dir;
  rf::SettingsStore store(optionsFor(dir.path()));
  store.setFloat("Coins", 0.0f);
  float coins = 0.0f;
  for (auto _ : state) store.setFloat("Coins", ++coins);
}
BENCHMARK(BM_SetExistingKey)->MinTime(0.2);

void BM_GetExistingKey(benchmark::State& state) {
  rf::SettingsStore store;
  store.setFloat("forca", 800.0f);
  for (auto _ : state) benchmark::DoNotOptimize(store.getFloat("forca"));
}
BENCHMARK(BM_GetExistingKey)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
