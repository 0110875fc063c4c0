/*
 * Plays sound sources attached to objects in a World and checks the events that reach the
 * recording back end: their order, settings and counts. A test adds a source, sets it up, plays or
 * changes it, steps frames where time matters, and then reads the recorder. The recorder and the
 * clip catalogue are reached without the World and outlive a single test, so the fixture registers
 * its clip names and empties the recorder before each one.
 */
#include "platform/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/DataFile.h"
#include "platform/World.h"

using namespace rf;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class SoundTest : public ::testing::Test {
 protected:
  // Exact event counts are compared below, so events left by an earlier test have to be dropped
  // before a new one starts.
  void SetUp() override {
    ClipCatalogue::add("jump");
    ClipCatalogue::add("coin");
    ClipCatalogue::add("motor");
    ClipCatalogue::add("normalMusic");
    ClipCatalogue::add("bossMusic");
    recorder().clear();
  }

  static RecordingSoundBackend& recorder() { return recordingSoundBackend(); }

  // Each call makes a new object holding one source, and the reference stays usable because the
  // fixture's World lives as long as the test. The clip is set after the component has joined an
  // active object. The empty default suits sources that only fire one-shots.
  SoundSource& source(const char* name, const char* clip = "") {
    GameObject& o = world.createObject(name);
    auto& s = o.addComponent<SoundSource>();
    s.setClip(std::string_view(clip));
    return s;
  }

  // The events of one kind, in order.
  std::vector<SoundEvent> events(SoundEventKind kind) const {
    // The result is a copy, so a list taken earlier does not change when more sounds are recorded.
    std::vector<SoundEvent> out;
    for (const SoundEvent& e : recordingSoundBackend().events())
      if (e.kind == kind) out.push_back(e);
    return out;
  }

  World world;
};

TEST_F(SoundTest, PlayRecordsTheSourceSettingsAndFrame) {
  SoundSource& s = source("Camera", "normalMusic");
  s.setVolume(0.5f);
  s.setPitch(1.25f);
  s.setLoop(true);
  s.setMusic(true);
  // Two frames run before play(), so the event has to carry frame number 2 and not 0.
  world.frame(kFrame);
  world.frame(kFrame);
  s.play();

  // One event in total also shows that the four setters record nothing while the source is silent.
  // The assertion stops the test before index 0 is read from an empty list.
  ASSERT_EQ(recorder().events().size(), 1u);
  const SoundEvent& e = recorder().events()[0];
  EXPECT_EQ(e.kind, SoundEventKind::Play);
  EXPECT_EQ(e.clipName(), "normalMusic");
  EXPECT_EQ(e.source, s.handleId());
  EXPECT_FLOAT_EQ(e.volume, 0.5f);
  EXPECT_FLOAT_EQ(e.pitch, 1.25f);
  EXPECT_TRUE(e.loop);
  EXPECT_TRUE(e.music);
  EXPECT_EQ(e.frame, 2u);
  EXPECT_TRUE(s.isPlaying());

  s.stop();
  EXPECT_FALSE(s.isPlaying());
  ASSERT_EQ(events(SoundEventKind::Stop).size(), 1u);
  EXPECT_EQ(events(SoundEventKind::Stop)[0].source, s.handleId());
  s.stop();  // nothing plays: nothing to tell the back end
  EXPECT_EQ(events(SoundEventKind::Stop).size(), 1u);
}

TEST_F(SoundTest, OneShotsCountPerClipAndLeaveTheOwnClipAlone) {
  SoundSource& shared = source("Audio");
  SoundSource& motor = source("Nave", "motor");
  shared.setVolume(0.8f);
  shared.setPitch(1.5f);
  // The motor clip starts before the one-shots, so the checks below can show that a one-shot on
  // the same source neither stops nor replaces it.
  motor.play();
  // 0.8 from the source times 0.5 from the shot gives the 0.4 expected below. The later calls
  // leave the scale out.
  shared.playOneShot(ClipName{"jump"}, 0.5f);
  shared.playOneShot("coin");
  shared.playOneShot("coin");
  motor.playOneShot("coin");

  EXPECT_EQ(recorder().playCount("jump"), 1);
  // Counts are kept per clip name across sources: two coins from one source and one from the other
  // make 3. Plays of an own clip are counted the same way, which gives the motor its 1.
  EXPECT_EQ(recorder().playCount("coin"), 3);
  EXPECT_EQ(recorder().playCount("motor"), 1);
  EXPECT_EQ(recorder().playCount("never"), 0);

  std::vector<SoundEvent> shots = events(SoundEventKind::OneShot);
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].clipName(), "jump");
  EXPECT_FLOAT_EQ(shots[0].volume, 0.4f);  // the source's volume times the shot's scale
  EXPECT_FLOAT_EQ(shots[0].pitch, 1.5f);
  EXPECT_FALSE(shots[0].loop);
  EXPECT_FALSE(shared.isPlaying());  // one-shots are not the own clip
  EXPECT_TRUE(motor.isPlaying());
  EXPECT_EQ(motor.clip().value, "motor");

  shared.playOneShot("");  // an empty clip field plays nothing
  EXPECT_EQ(events(SoundEventKind::OneShot).size(), 4u);
}

TEST_F(SoundTest, PlayOnActivateRestartsAtEverySwitchOn) {
  SoundSource& music = source("Camera", "normalMusic");
  music.setPlayOnActivate(true);
  music.setLoop(true);
  GameObject& o = music.gameObject();

  // The boss music switch of the camera: clip, off, on.
  o.setActive(false);
  // The clip is swapped while the object is off, so the next switch-on already starts the new one.
  // The switch-off before it records nothing, because nothing was playing yet.
  music.setClip("bossMusic");
  o.setActive(true);
  // The stop is recorded here, before the clip is renamed, so it still names bossMusic.
  o.setActive(false);
  music.setClip("normalMusic");
  o.setActive(true);

  std::vector<std::string> seen;
  for (const SoundEvent& e : recorder().events())
    seen.push_back((e.kind == SoundEventKind::Play   ? "play "
                    : e.kind == SoundEventKind::Stop ? "stop "
                                                     : "? ") +
                   std::string(e.clipName()));
  // Added while the object was active and before the flag was set: no play
  // then; each switch-on plays from the start, each switch-off stops.
  EXPECT_EQ(seen, (std::vector<std::string>{"play bossMusic", "stop bossMusic", "play normalMusic"}));
  EXPECT_TRUE(music.isPlaying());
}

TEST_F(SoundTest, SourceThatIsOffMakesNoSound) {
  SoundSource& s = source("Mine", "jump");
  s.gameObject().setActive(false);
  s.play();
  s.playOneShot("coin");
  EXPECT_TRUE(recorder().events().empty());
  EXPECT_FALSE(s.isPlaying());

  // A refused play is not kept for later: switching the object back on leaves the recorder empty.
  // The second half then turns off only the component, on an active object.
  s.gameObject().setActive(true);
  s.setEnabled(false);
  s.play();
  EXPECT_TRUE(recorder().events().empty());
}

TEST_F(SoundTest, SettingsChangedWhilePlayingReachTheBackEnd) {
  SoundSource& motor = source("Nave", "motor");
  motor.setPitch(1.8f);  // not playing: nothing to tell
  EXPECT_TRUE(recorder().events().empty());

  motor.play();
  motor.setPitch(1.8f);  // unchanged
  motor.setPitch(1.0f);
  motor.setVolume(2.0f);  // clamped to 1, which it already is
  motor.setVolume(0.25f);
  std::vector<SoundEvent> changes = events(SoundEventKind::Change);
  // Of the four setter calls made while playing, only pitch 1.8 to 1.0 and volume 1 to 0.25 alter
  // a value, so two changes are expected, in that order.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_FLOAT_EQ(changes[0].pitch, 1.0f);
  EXPECT_EQ(changes[0].clipName(), "motor");
  EXPECT_FLOAT_EQ(changes[1].volume, 0.25f);

  motor.setClip("jump");  // a new clip stops the old one and waits for play()
  EXPECT_FALSE(motor.isPlaying());
  EXPECT_EQ(events(SoundEventKind::Stop).size(), 1u);
}

TEST_F(SoundTest, ClipOfKnownLengthEndsByItselfFasterAtHigherPitch) {
  ClipCatalogue::add("blip", 0.5);
  SoundSource& s = source("Coin", "blip");
  s.setPitch(2);
  s.play();  // 0.25 real seconds long at pitch 2
  // 0.25 s is 15 frames of 1/60 s. After 14 frames, about 0.233 s, the clip must still play; after
  // 16, about 0.267 s, it must be over. The exact boundary at 15 is not checked, since summed
  // frame times may round either way.
  for (int i = 0; i < 14; ++i) world.frame(kFrame);
  EXPECT_TRUE(s.isPlaying());
  world.frame(kFrame);
  world.frame(kFrame);
  EXPECT_FALSE(s.isPlaying());

  s.setLoop(true);
  s.play();
  // 60 frames are one second, four times the length at this pitch, so without the loop flag the
  // clip would have ended.
  for (int i = 0; i < 60; ++i) world.frame(kFrame);
  EXPECT_TRUE(s.isPlaying());
}

// The recorder hears everything, installed back end or not: the run report
// counts plays the same way headless, in the window and in the browser.
TEST_F(SoundTest, InstalledBackEndReceivesEventsUntilRemovedAndTheRecorderAll) {
  // The play and the one-shot both arrive through play(), which is why two plays are expected of
  // this back end.
  struct Counting : SoundBackend {
    int plays = 0, stops = 0, changes = 0;
    void play(const SoundEvent&) override { ++plays; }
    void stop(const SoundEvent&) override { ++stops; }
    void change(const SoundEvent&) override { ++changes; }
  } counting;
  SoundSource& s = source("Nave", "motor");
  installSoundBackend(&counting);
  s.play();
  s.playOneShot("coin");
  s.setPitch(3);
  s.stop();
  // The back end is a local object and the fixture's World outlives it, so it is removed before
  // the test returns. The play that follows reaches only the recorder.
  installSoundBackend(nullptr);
  s.play();
  EXPECT_EQ(counting.plays, 2);
  EXPECT_EQ(counting.stops, 1);
  EXPECT_EQ(counting.changes, 1);
  // Play, one-shot, pitch change, stop and the play after removal make five.
  EXPECT_EQ(recorder().events().size(), 5u);
  EXPECT_EQ(recorder().playCount("motor"), 2);
  EXPECT_EQ(recorder().playCount("coin"), 1);
}

TEST_F(SoundTest, RecordingIsCappedButCountsStayExact) {
  SoundSource& s = source("Gun");
  // Going 100 past the cap shows that the counts are not derived from the stored events, which can
  // no longer hold every shot.
  const int shots = static_cast<int>(RecordingSoundBackend::kMaxEvents) + 100;
  for (int i = 0; i < shots; ++i) s.playOneShot("coin");
  EXPECT_LE(recorder().events().size(), RecordingSoundBackend::kMaxEvents);
  EXPECT_EQ(recorder().playCount("coin"), shots);
  EXPECT_EQ(recorder().events().back().clipName(), "coin");
}

// The music ducks while the time scale is 0 (the pause panel, a video) and
// comes back with the game; a World that goes while paused leaves it unducked.
TEST_F(SoundTest, MusicIsDuckedExactlyWhileTheGameIsPaused) {
  const struct {
    double timeScale;
    // The repeated 0 checks that ducking holds over several paused frames, and 0.5 that slow
    // motion does not count as a pause.
    bool ducked;
  } steps[] = {{1, false}, {0, true}, {0, true}, {0.5, false}, {0, true}};
  for (const auto& step : steps) {
    world.time().timeScale = step.timeScale;
    world.frame(kFrame);
    EXPECT_EQ(recorder().isMusicDucked(), step.ducked) << step.timeScale;
  }
  {
    World other;
    other.time().timeScale = 0;
    other.frame(kFrame);
  }
  // The last step left this World paused too, so it has to run one unpaused frame before the music
  // can be expected back at full level.
  world.time().timeScale = 1;
  world.frame(kFrame);
  EXPECT_FALSE(recorder().isMusicDucked());
}

TEST(ClipCatalogueTest, KnowsClipDescriptionFilesOfTheAssetRootAndChecksSceneData) {
  namespace fs = std::filesystem;
  // The folder name is fixed, so whatever an interrupted run left there is removed before the
  // files are written.
  fs::path root = fs::temp_directory_path() / "rf_sound_catalogue";
  fs::remove_all(root);
  fs::create_directories(root / "sound");
  fs::create_directories(root / "scenes");
  // Each temporary stream closes at the end of its statement, so the file is on disk before the
  // folder is listed. An empty JSON object is enough: the catalogue goes by file name and
  // extension here, not by content.
  std::ofstream(root / "sound" / "explosao.json") << "{}";
  std::ofstream(root / "sound" / "readme.txt") << "not a clip";

  World world;
  world.setAssetRoot(root.string());
  EXPECT_TRUE(ClipCatalogue::has("explosao"));
  EXPECT_FALSE(ClipCatalogue::has("readme"));
  EXPECT_FALSE(ClipCatalogue::has("rugir"));
  std::ofstream(root / "sound" / "rugir.json") << "{}";
  EXPECT_FALSE(ClipCatalogue::has("rugir"));  // the folder was listed already
  ClipCatalogue::rescan(root.string());
  EXPECT_TRUE(ClipCatalogue::has("rugir"));

  std::vector<GameObject*> roots;
  std::string error;
  EXPECT_TRUE(buildSceneText(world, R"({"objects": [{"name": "A", "components": [
      {"type": "SoundSource", "clip": "explosao", "pitch": 1.5}]}]})",
                             "ok.json", roots, error))
      << error;
  // The failing scene gets an empty list, without the object pointer from the scene that was built
  // before.
  roots.clear();
  EXPECT_FALSE(buildSceneText(world, R"({"objects": [{"name": "B", "components": [
      {"type": "SoundSource", "clip": "explosion"}]}]})",
                              "bad.json", roots, error));
  EXPECT_NE(error.find("explosion"), std::string::npos) << error;
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  fs::remove_all(root);
}

}  // namespace
