#pragma once
// The sound model: the catalogue of clip names, sound sources, and the back
// end that turns what sources do into audio.
//
// The logic never talks to a back end. A SoundSource component plays, stops
// and adjusts its clip; each of those becomes a SoundEvent handed at once to
// the process-wide SoundBackend. The default back end records the events
// (RecordingSoundBackend), which is what headless runs and tests use: a test
// asks it how often "jump" was played. The desktop back end installs itself
// with installSoundBackend().
//
// Everything runs on the logic thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Names.h"

namespace rf {

template <class T>
class TypeBuilder;

// An interned clip name: stable for the whole process. 0 is "no clip".
using ClipId = uint32_t;

// The clip names data files may use. A name is known when
//   - a file <asset root>/sound/<name>.json exists (the asset root of the
//     current World; the folder is listed the first time a name is asked for
//     under that root, so a file added later needs rescan()), or
//   - it was added in code with add() (tests, built-in sounds).
// The data loader checks every ClipName field with has().
class ClipCatalogue {
 public:
  static bool has(std::string_view name);
  // Makes a name known for the rest of the process. lengthSeconds is the
  // clip's length at pitch 1 (0: unknown; such a clip counts as playing until
  // it is stopped).
  static void add(std::string_view name, double lengthSeconds = 0);
  // Lists <assetRoot>/sound/*.json again.
  static void rescan(const std::string& assetRoot);
  // The length given to add(), or 0.
  static double length(ClipId id);

  // Interning, for events and back ends. id() of an empty name is 0; of any
  // other name, known or not, a fixed non-zero id (an unknown name is
  // interned too, so a misspelt name in code still shows up in recordings).
  // Interning a new name allocates; looking up an interned one does not.
  static ClipId id(std::string_view name);
  // The name of an id; valid for the whole process. "" for 0 or unknown ids.
  static std::string_view name(ClipId id);
};

// What a source asks of the back end.
enum class SoundEventKind : uint8_t {
  Play,     // the source (re)starts its own clip from the beginning
  OneShot,  // a clip played once on top of whatever the source plays
  Stop,     // the source's own clip and its one-shots stop
  Change,   // volume or pitch of the source changed while it plays
};

// Identifies a source to the back end: the component's handle. Never reused
// for another live source.
using SoundSourceId = HandleId;

struct SoundEvent {
  SoundEventKind kind = SoundEventKind::Play;
  ClipId clip = 0;       // the clip played; for Stop and Change, the source's own clip
  SoundSourceId source;  // who played it
  float volume = 1;      // 0..1; for a one-shot, the source's volume times the shot's scale
  float pitch = 1;       // playback speed factor: 2 is an octave up and half as long
  bool loop = false;     // Play only: repeat until stopped
  bool music = false;    // the source is music (the back end applies the music volume)
  uint64_t frame = 0;    // World frame count when it happened (0 without a world)

  std::string_view clipName() const { return ClipCatalogue::name(clip); }
};

// Receives every event as it happens. Calls come from the logic thread during
// a frame (or from setup code between frames); an implementation must not call
// back into sound sources.
class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // event.kind is Play or OneShot. A Play replaces what the source played
  // before; a OneShot mixes in and is not affected by later Plays.
  virtual void play(const SoundEvent& event) = 0;
  // event.kind is Stop.
  virtual void stop(const SoundEvent& event) = 0;
  // event.kind is Change: the source's volume, pitch or loop flag changed.
  virtual void change(const SoundEvent& event) = 0;
  // While the game is paused (the time scale is 0: the pause panel, the
  // rewarded video) music plays at kMusicDuck of its volume; the sound
  // system of the World says when that starts and ends, and the end when the
  // World goes.
  static constexpr float kMusicDuck = 0.3f;
  virtual void setMusicDucked(bool ducked) { (void)ducked; }
};

// Keeps the events in order. Steady play does not allocate: the log is
// capped (the oldest half is dropped when it is full) and the per-clip counts
// grow only when a clip is played for the first time.
class RecordingSoundBackend : public SoundBackend {
 public:
  static constexpr size_t kMaxEvents = 4096;

  RecordingSoundBackend();
  void play(const SoundEvent& event) override;
  void stop(const SoundEvent& event) override;
  void change(const SoundEvent& event) override;

  // The most recent events (at most kMaxEvents), oldest first.
  const std::vector<SoundEvent>& events() const { return events_; }
  // Plays and one-shots of a clip since the last clear(), by any source;
  // unaffected by the cap of events().
  int playCount(std::string_view clip) const;
  // The same by ClipId, for every clip played (index: ClipId; 0 for clips not played).
  const std::vector<int>& playCounts() const { return plays_; }
  void setMusicDucked(bool ducked) override { ducked_ = ducked; }
  bool isMusicDucked() const { return ducked_; }
  void clear();

 private:
  void record(const SoundEvent& e);
  std::vector<SoundEvent> events_;
  std::vector<int> plays_;  // by ClipId
  bool ducked_ = false;
};

// The back end sources talk to: the built-in recorder alone, or the
// installed back end and the recorder (which keeps counting plays for the
// run report on every target). installSoundBackend(nullptr) leaves the
// recorder alone. The installed object must outlive its installation;
// do not switch back ends while sources are playing on the old one (they are
// not restarted on the new one).
SoundBackend& soundBackend();
void installSoundBackend(SoundBackend* backend);
// The built-in recorder (also when another back end is installed).
RecordingSoundBackend& recordingSoundBackend();

// A sound source on a scene object.
//
// Scene data: "clip" (ClipName), "volume" (0..1, default 1), "pitch"
// (default 1), "loop" (default false), "playOnActivate" (default false),
// "music" (default false). Operations callable from data: "play", "stop",
// "playOneShot" (string: a clip name).
//
// A source only sounds while it is active and enabled: play() and
// playOneShot() on a source that is not do nothing, and switching a playing
// source off stops it. A source set to playOnActivate starts its clip from the
// beginning every time it is switched on; switching it off and on again is
// how the logic restarts it.
class SoundSource : public Component {
 public:
  static void describe(TypeBuilder<SoundSource>& d);

  const ClipName& clip() const { return clip_; }
  // Replaces the source's own clip. A clip that was playing stops; play()
  // starts the new one.
  void setClip(const ClipName& clip);
  void setClip(std::string_view clip);

  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void setPitch(float pitch);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  bool playOnActivate() const { return playOnActivate_; }
  void setPlayOnActivate(bool on) { playOnActivate_ = on; }
  bool isMusic() const { return music_; }
  void setMusic(bool music) { music_ = music; }

  // Starts the own clip from the beginning (restarting it if it plays).
  // Nothing without a clip.
  void play();
  // Plays a clip once on this source, at volume() × volumeScale and pitch(),
  // without touching the own clip. Empty names do nothing.
  void playOneShot(const ClipName& clip, float volumeScale = 1);
  void playOneShot(std::string_view clip, float volumeScale = 1);
  // Stops the own clip and the one-shots of this source.
  void stop();
  // The own clip is playing: started, not stopped, and, for a clip of known
  // length that does not loop, not yet over (counted in real seconds, at the
  // pitch it was started with). One-shots do not count.
  bool isPlaying() const;

  void onActivate() override;
  void onDeactivate() override;

 private:
  SoundEvent event(SoundEventKind kind, ClipId clip) const;
  void playOneShotOp(std::string clip) { playOneShot(std::string_view(clip)); }
  void notifyChange();

  ClipName clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnActivate_ = false;
  bool music_ = false;

  bool playing_ = false;
  bool soundedOneShot_ = false;  // one-shots may still sound: stop() must reach the back end
  double startedAt_ = 0;         // real seconds
  float startedPitch_ = 1;
};

}  // namespace rf
