#pragma once
// AudioBoss: the music of the game scene, on the main camera. Both bosses
// switch it to the boss track when they arrive and back when they fall.
//
// The camera's own sound source plays the music: the scene sets it to loop
// and to play when switched on, so switching it off and on again after a
// change of clip restarts the music from the start with the new track.
// Without a sound source the switches do nothing.

#include "platform/Component.h"
#include "platform/Names.h"
#include "platform/Ref.h"
#include "platform/Sound.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class AudioBoss : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<AudioBoss>& d);

  // ---- scene data ----
  rf::ClipName audioNormal;  // the music of the run
  rf::ClipName audioBoss;    // the music of a boss fight

  rf::Ref<rf::SoundSource> playerAudio;  // the camera's own source, found at creation

  // The main camera's AudioBoss, or null (no camera, or none on it).
  static AudioBoss* principal();

  void BossMusic();
  void NormalMusic();

  void onCreate() override;

 private:
  void tocar(const rf::ClipName& clip);
};
