/*
 * Publishes its object's sound source statically, the latest created replacing any earlier.
 */
#include "run/Audio.h"

#include "platform/Describe.h"

RF_COMPONENT(Audio)

rf::Ref<rf::SoundSource> Audio::play;

void Audio::describe(rf::TypeBuilder<Audio>&) {}

void Audio::onCreate() { play = getComponent<rf::SoundSource>(); }
