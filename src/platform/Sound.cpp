/*
 * Turns what sound sources do into events and hands them to a back end, alongside a process-wide
 * table of clip names and lengths. A source checks its own state, builds a SoundEvent from its
 * fields and passes it straight to soundBackend(), which is the recorder alone or a pair that
 * forwards to the installed back end and then the recorder. The catalogue, the installed pointer
 * and the recorder are function-local statics shared by every World. Back ends report nothing
 * back, so whether a clip is over is worked out from its catalogue length and the real time since
 * it started.
 */
#include "platform/Sound.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/AssetNames.h"
#include "platform/DataFile.h"
#include "platform/Describe.h"
#include "platform/World.h"

namespace rf {

// ---------------------------------------------------------------- catalogue

namespace {

AssetNames& clips() {
  // Built on first use, so static initialisers in other files can reach it whatever order they run
  // in.
  static AssetNames t("sound", ".json");
  return t;
}

// Lengths of clips added in code, by id (0: unknown).
std::vector<double>& clipLengths() {
  static std::vector<double> l;
  return l;
}

// Exists for its initialiser: the comma expression registers the checker during static
// initialisation and then yields true.
const bool rf_clip_names_checked =
    (setNameChecker(NameKind::Clip, [](std::string_view n) { return ClipCatalogue::has(n); }), true);

}  // namespace

bool ClipCatalogue::has(std::string_view name) { return clips().has(name); }

void ClipCatalogue::add(std::string_view name, double lengthSeconds) {
  ClipId id = clips().add(name);
  if (!id) return;
  auto& lengths = clipLengths();
  // Ids skipped by the growth read as 0, unknown: adding id 5 to a table of 2 makes it 6 long,
  // with 2 to 4 unknown.
  if (lengths.size() <= id) lengths.resize(id + 1, 0);
  lengths[id] = std::max(0.0, lengthSeconds);
}

void ClipCatalogue::rescan(const std::string& assetRoot) { clips().rescan(assetRoot); }

double ClipCatalogue::length(ClipId id) {
  const auto& lengths = clipLengths();
  return id < lengths.size() ? lengths[id] : 0;
}

ClipId ClipCatalogue::id(std::string_view name) { return clips().intern(name); }

std::string_view ClipCatalogue::name(ClipId id) { return clips().name(id); }

// ---------------------------------------------------------------- back ends

RecordingSoundBackend::RecordingSoundBackend() { events_.reserve(kMaxEvents); }

void RecordingSoundBackend::record(const SoundEvent& e) {
  // Dropping 2048 events at once means the remaining ones are moved once per 2048 records, not on
  // every record when full.
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
  events_.push_back(e);
}

void RecordingSoundBackend::play(const SoundEvent& e) {
  record(e);
  if (e.clip >= plays_.size()) plays_.resize(e.clip + 1, 0);
  ++plays_[e.clip];
}

void RecordingSoundBackend::stop(const SoundEvent& e) { record(e); }
void RecordingSoundBackend::change(const SoundEvent& e) { record(e); }

int RecordingSoundBackend::playCount(std::string_view clip) const {
  ClipId id = clips().find(clip);
  return id && id < plays_.size() ? plays_[id] : 0;
}

void RecordingSoundBackend::clear() {
  events_.clear();
  // Zeroed rather than emptied, so clips already counted need no new growth.
  std::fill(plays_.begin(), plays_.end(), 0);
  ducked_ = false;
}

namespace {
SoundBackend*& installedBackend() {
  static SoundBackend* b = nullptr;
  return b;
}
}  // namespace

RecordingSoundBackend& recordingSoundBackend() {
  static RecordingSoundBackend r;
  return r;
}

namespace {
// With a back end installed, sources talk to both it and the recorder, so
// the recorder's counts (the run report's "sound") are the same whatever
// plays the sound: headless, the window or the browser.
class BothBackends final : public SoundBackend {
 public:
  // The installed pointer is used unchecked: soundBackend() hands this object out only while one
  // is set, so fetch it anew for each call rather than keeping the reference.
  void play(const SoundEvent& e) override {
    installedBackend()->play(e);
    recordingSoundBackend().play(e);
  }
  void stop(const SoundEvent& e) override {
    installedBackend()->stop(e);
    recordingSoundBackend().stop(e);
  }
  void change(const SoundEvent& e) override {
    installedBackend()->change(e);
    recordingSoundBackend().change(e);
  }
  void setMusicDucked(bool ducked) override {
    installedBackend()->setMusicDucked(ducked);
    recordingSoundBackend().setMusicDucked(ducked);
  }
};
}  // namespace

SoundBackend& soundBackend() {
  static BothBackends both;
  if (!installedBackend()) return recordingSoundBackend();
  return both;
}

void installSoundBackend(SoundBackend* backend) { installedBackend() = backend; }

namespace {
// Tells the back end when the game is paused, in the animation step (also
// while the time scale is 0), so the music ducks under the pause panel.
class MusicDuck final : public System {
 public:
  explicit MusicDuck(World& w) : world_(w) {}
  ~MusicDuck() override {
    // The back end outlives the World; left ducked, it would stay so under a next World, whose
    // ducked_ starts false and sees no change.
    if (ducked_) soundBackend().setMusicDucked(false);
  }
  void lateFrame(float) override {
    const bool paused = world_.time().timeScale == 0;
    // Only changes are sent: time scales 1, 0, 0, 1 over four frames give one true and one false.
    if (paused == ducked_) return;
    ducked_ = paused;
    soundBackend().setMusicDucked(paused);
  }

 private:
  World& world_;
  bool ducked_ = false;
};
}  // namespace

RF_SYSTEM(SystemOrder::MusicDuck, [](World& w) { return std::make_unique<MusicDuck>(w); })

// ---------------------------------------------------------------- source

RF_COMPONENT(SoundSource)

void SoundSource::describe(TypeBuilder<SoundSource>& d) {
  d.field("clip", &SoundSource::clip_);
  d.field("volume", &SoundSource::volume_);
  d.field("pitch", &SoundSource::pitch_);
  d.field("loop", &SoundSource::loop_);
  d.field("playOnActivate", &SoundSource::playOnActivate_);
  d.field("music", &SoundSource::music_);
  d.op("play", &SoundSource::play);
  d.op("stop", &SoundSource::stop);
  // Takes just the name, so a one-shot started from data has a volume scale of 1.
  d.op("playOneShot", &SoundSource::playOneShotOp);
}

SoundEvent SoundSource::event(SoundEventKind kind, ClipId clip) const {
  SoundEvent e;
  e.kind = kind;
  e.clip = clip;
  e.source = handleId();
  e.volume = volume_;
  e.pitch = pitch_;
  e.loop = loop_;
  e.music = music_;
  e.frame = gameObject().world().time().frameCount;
  return e;
}

void SoundSource::setClip(const ClipName& clip) { setClip(std::string_view(clip.value)); }

void SoundSource::setClip(std::string_view clip) {
  if (clip == clip_.value) return;
  // Must come before the assignment, since stop() takes the clip of its event from clip_. It also
  // ends this source's one-shots.
  if (playing_) stop();
  clip_.value.assign(clip);
}

void SoundSource::setVolume(float volume) {
  // Clamped before the comparison, so setting 1.5 on a source already at 1 sends nothing.
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (volume == volume_) return;
  volume_ = volume;
  notifyChange();
}

void SoundSource::setPitch(float pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  notifyChange();
}

void SoundSource::setLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  notifyChange();
}

void SoundSource::notifyChange() {
  // Tests the flag, not isPlaying(), so a clip that has run out still sends changes until stop();
  // one-shots alone send none.
  if (playing_) soundBackend().change(event(SoundEventKind::Change, ClipCatalogue::id(clip_.value)));
}

void SoundSource::play() {
  if (!isActiveAndEnabled() || clip_.empty()) return;
  playing_ = true;
  startedAt_ = gameObject().world().time().realTime;
  // Kept apart from pitch_, so a later setPitch() does not alter the end time isPlaying()
  // computes.
  startedPitch_ = pitch_;
  soundBackend().play(event(SoundEventKind::Play, ClipCatalogue::id(clip_.value)));
}

void SoundSource::playOneShot(const ClipName& clip, float volumeScale) {
  playOneShot(std::string_view(clip.value), volumeScale);
}

void SoundSource::playOneShot(std::string_view clip, float volumeScale) {
  if (!isActiveAndEnabled() || clip.empty()) return;
  SoundEvent e = event(SoundEventKind::OneShot, ClipCatalogue::id(clip));
  // The product can pass 1 although volume_ cannot: 0.5 with a scale of 3 gives 1.5, sent as 1.
  e.volume = std::clamp(volume_ * volumeScale, 0.0f, 1.0f);
  e.loop = false;
  soundedOneShot_ = true;
  soundBackend().play(e);
}

void SoundSource::stop() {
  // Neither flag clears when a sound runs out, so a stop is still sent then; a source that has
  // started nothing since its last stop sends none.
  if (!playing_ && !soundedOneShot_) return;
  playing_ = false;
  soundedOneShot_ = false;
  soundBackend().stop(event(SoundEventKind::Stop, ClipCatalogue::id(clip_.value)));
}

bool SoundSource::isPlaying() const {
  if (!playing_) return false;
  double length = ClipCatalogue::length(ClipCatalogue::id(clip_.value));
  // Pitch 0 is caught here because it would divide by zero below.
  if (loop_ || length <= 0 || startedPitch_ == 0) return true;
  double elapsed = gameObject().world().time().realTime - startedAt_;
  // A 2 s clip started at pitch 2 is over after 1 s; the absolute value gives -2 the same result.
  return elapsed < length / std::fabs(startedPitch_);
}

void SoundSource::onActivate() {
  if (playOnActivate_) play();
}

// Works on a source already switched off, as stop(), unlike play(), does not ask whether it is
// active.
void SoundSource::onDeactivate() { stop(); }

}  // namespace rf
