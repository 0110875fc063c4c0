/*
 * Plays one of two scene-chosen clips through the sound source cached at creation; both switches
 * go through tocar, and principal looks the component up afresh on each call.
 */
#include "bosses/AudioBoss.h"

#include "platform/Describe.h"
#include "platform/Drawing.h"

RF_COMPONENT(AudioBoss)

void AudioBoss::describe(rf::TypeBuilder<AudioBoss>& d) {
  d.field("audioNormal", &AudioBoss::audioNormal);
  d.field("audioBoss", &AudioBoss::audioBoss);
  d.op("BossMusic", &AudioBoss::BossMusic);
  d.op("NormalMusic", &AudioBoss::NormalMusic);
}

AudioBoss* AudioBoss::principal() {
  rf::Camera* camera = rf::Camera::main();
  return camera ? camera->getComponent<AudioBoss>() : nullptr;
}

void AudioBoss::onCreate() { playerAudio = getComponent<rf::SoundSource>(); }

void AudioBoss::tocar(const rf::ClipName& clip) {
  rf::SoundSource* s = playerAudio.get();
  if (!s) return;
  // The clip is set before the off-and-on, so the restart begins with the new track.
  s->setClip(clip);
  s->setEnabled(false);
  s->setEnabled(true);
}

void AudioBoss::BossMusic() { tocar(audioBoss); }
void AudioBoss::NormalMusic() { tocar(audioNormal); }
