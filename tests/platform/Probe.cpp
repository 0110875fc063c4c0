/*
 * Defines the journal that probes write to, and registers Probe's scene fields and named
 * operations.
 */
#include "Probe.h"

#include "platform/Describe.h"

namespace rftest {

// Built on the first call, so it is ready even when static initialisation elsewhere uses it.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

void Probe::describe(rf::TypeBuilder<Probe>& d) {
  d.field("value", &Probe::value)
      .field("speed", &Probe::speed)
      .field("label", &Probe::label)
      .field("flag", &Probe::flag)
      .field("offset", &Probe::offset)
      .field("target", &Probe::target)
      .field("peer", &Probe::peer)
      .field("numbers", &Probe::numbers);
  d.op("Ping", &Probe::Ping)
      .op("SetValue", &Probe::SetValue)
      .op("Boost", &Probe::Boost)
      .op("Say", &Probe::Say);
}

RF_COMPONENT(Probe)

}  // namespace rftest
