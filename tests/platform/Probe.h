#pragma once
// A component for engine tests: records its hooks in a shared journal and
// carries one field of each kind the data files know.

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

namespace rftest {

std::vector<std::string>& journal();

class Probe : public rf::Component {
 public:
  // scene data
  int value = 0;
  float speed = 1.5f;
  std::string label;
  bool flag = false;
  rf::Vec3 offset{};
  rf::Ref<rf::GameObject> target;
  rf::Ref<Probe> peer;
  std::vector<int> numbers;
  // private state: not copied
  int counter = 0;
  bool log = true;

  void Ping() { journal().push_back(name() + ".Ping"); }
  void SetValue(int v) { value = v; }
  void Boost(float f) { speed += f; }
  void Say(std::string s) { journal().push_back(name() + ".Say " + s); }

  void onCreate() override { note("create"); }
  void onActivate() override { note("activate"); }
  void onDeactivate() override { note("deactivate"); }
  void onFrame() override {
    ++frames;
    if (log) note("frame");
  }
  void onDestroy() override { note("destroy"); }
  int frames = 0;

  static void describe(rf::TypeBuilder<Probe>& d);

 private:
  std::string name() const { return gameObject().name(); }
  void note(const char* what) {
    if (log) journal().push_back(name() + "." + what);
  }
};

}  // namespace rftest
