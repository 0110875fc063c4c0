#pragma once
// The shared sound source: one-shot effects of the runner, its guns and
// several hazards play on Audio::play. Components with sounds of their own
// keep their own sources.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sound.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Audio : public rf::Component {
 public:
  // The sound source of the scene object carrying Audio, set at its creation.
  // Reads as null once that object is gone (between scenes).
  static rf::Ref<rf::SoundSource> play;

  static void describe(rf::TypeBuilder<Audio>& d);
  void onCreate() override;
};
