#include "platform/Sound.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "platform/DataFile.h"
#include "platform/Describe.h"
#include "platform/World.h"

namespace rf {

// ---------------------------------------------------------------- catalogue

namespace {

struct ClipTable {
  std::deque<std::string> names;  // by id - 1; a deque keeps the strings in place
  std::unordered_map<std::string_view, ClipId> ids;
  std::vector<double> lengths{0};     // by id
  std::vector<char> addedInCode{0};   // by id
  std::vector<char> inFolder{0};      // by id
  std::string scannedRoot;
  bool scanned = false;

  ClipId find(std::string_view name) const {
    auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
  }
  ClipId intern(std::string_view name) {
    if (name.empty()) return 0;
    if (ClipId id = find(name)) return id;
    names.emplace_back(name);
    ClipId id = static_cast<ClipId>(names.size());
    ids.emplace(names.back(), id);
    lengths.push_back(0);
    addedInCode.push_back(0);
    inFolder.push_back(0);
    return id;
  }
  void scan(const std::string& root) {
    std::fill(inFolder.begin(), inFolder.end(), 0);
    scannedRoot = root;
    scanned = true;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root + "/sound", ec)) {
      if (!e.is_regular_file(ec) || e.path().extension() != ".json") continue;
      inFolder[intern(e.path().stem().string())] = 1;
    }
  }
  void scanCurrentRoot() {
    if (!World::hasCurrent()) return;
    const std::string& root = World::current().assetRoot();
    if (!scanned || root != scannedRoot) scan(root);
  }
};

ClipTable& clips() {
  static ClipTable t;
  return t;
}

const bool rf_clip_names_checked =
    (setNameChecker(NameKind::Clip, [](std::string_view n) { return ClipCatalogue::has(n); }), true);

}  // namespace

bool ClipCatalogue::has(std::string_view name) {
  ClipTable& t = clips();
  t.scanCurrentRoot();
  ClipId id = t.find(name);
  return id && (t.addedInCode[id] || t.inFolder[id]);
}

void ClipCatalogue::add(std::string_view name, double lengthSeconds) {
  ClipTable& t = clips();
  ClipId id = t.intern(name);
  if (!id) return;
  t.addedInCode[id] = 1;
  t.lengths[id] = std::max(0.0, lengthSeconds);
}

void ClipCatalogue::rescan(const std::string& assetRoot) { clips().scan(assetRoot); }

double ClipCatalogue::length(ClipId id) {
  const ClipTable& t = clips();
  return id < t.lengths.size() ? t.lengths[id] : 0;
}

ClipId ClipCatalogue::id(std::string_view name) { return clips().intern(name); }

std::string_view ClipCatalogue::name(ClipId id) {
  const ClipTable& t = clips();
  if (id == 0 || id > t.names.size()) return {};
  return t.names[id - 1];
}

// ---------------------------------------------------------------- back ends

RecordingSoundBackend::RecordingSoundBackend() { events_.reserve(kMaxEvents); }

void RecordingSoundBackend::record(const SoundEvent& e) {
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
  std::fill(plays_.begin(), plays_.end(), 0);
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

SoundBackend& soundBackend() {
  SoundBackend* b = installedBackend();
  return b ? *b : recordingSoundBackend();
}

void installSoundBackend(SoundBackend* backend) { installedBackend() = backend; }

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
  if (playing_) stop();
  clip_.value.assign(clip);
}

void SoundSource::setVolume(float volume) {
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
  if (playing_) soundBackend().change(event(SoundEventKind::Change, ClipCatalogue::id(clip_.value)));
}

void SoundSource::play() {
  if (!isActiveAndEnabled() || clip_.empty()) return;
  playing_ = true;
  startedAt_ = gameObject().world().time().realTime;
  startedPitch_ = pitch_;
  soundBackend().play(event(SoundEventKind::Play, ClipCatalogue::id(clip_.value)));
}

void SoundSource::playOneShot(const ClipName& clip, float volumeScale) {
  playOneShot(std::string_view(clip.value), volumeScale);
}

void SoundSource::playOneShot(std::string_view clip, float volumeScale) {
  if (!isActiveAndEnabled() || clip.empty()) return;
  SoundEvent e = event(SoundEventKind::OneShot, ClipCatalogue::id(clip));
  e.volume = std::clamp(volume_ * volumeScale, 0.0f, 1.0f);
  e.loop = false;
  soundedOneShot_ = true;
  soundBackend().play(e);
}

void SoundSource::stop() {
  if (!playing_ && !soundedOneShot_) return;
  playing_ = false;
  soundedOneShot_ = false;
  soundBackend().stop(event(SoundEventKind::Stop, ClipCatalogue::id(clip_.value)));
}

bool SoundSource::isPlaying() const {
  if (!playing_) return false;
  double length = ClipCatalogue::length(ClipCatalogue::id(clip_.value));
  if (loop_ || length <= 0 || startedPitch_ == 0) return true;
  double elapsed = gameObject().world().time().realTime - startedAt_;
  return elapsed < length / std::fabs(startedPitch_);
}

void SoundSource::onActivate() {
  if (playOnActivate_) play();
}

void SoundSource::onDeactivate() { stop(); }

}  // namespace rf
