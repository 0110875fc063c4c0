#pragma once
// The run's shared values, listed by name ("PlayerController.SpeedGlobal")
// for reports, checksums of recorded runs and tests. The values live where
// the game keeps them (static members); the game lists each one once with
// RF_RUN_VALUE.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rf {

struct RunValue {
  std::string name;
  std::variant<bool*, int*, float*, double*, std::string*> target;
};

// Copies of every run value, taken by RunState::snapshot() and put back by
// RunState::restore(). Each copy keeps the name it was listed under.
struct RunStateSnapshot {
  struct Saved {
    std::string name;
    std::variant<bool, int, float, double, std::string> value;
  };
  std::vector<Saved> values;  // in the order of RunState::all()
};

class RunState {
 public:
  static bool add(std::string name, bool* v) { return push({std::move(name), v}); }
  static bool add(std::string name, int* v) { return push({std::move(name), v}); }
  static bool add(std::string name, float* v) { return push({std::move(name), v}); }
  static bool add(std::string name, double* v) { return push({std::move(name), v}); }
  static bool add(std::string name, std::string* v) { return push({std::move(name), v}); }
  // Sorted by name.
  static const std::vector<RunValue>& all();
  // A hash of every value (bit patterns of numbers), for run checksums.
  static uint64_t hash();
  // A copy of every value listed now (allocates; not for the frame loop).
  static RunStateSnapshot snapshot();
  // Writes every saved value back to the value listed under its name. Values
  // listed after the snapshot was taken keep what they hold; saved names no
  // longer listed are skipped.
  static void restore(const RunStateSnapshot& saved);

 private:
  static bool push(RunValue v);
};

}  // namespace rf

#define RF_RUN_CAT2(a, b) a##b
#define RF_RUN_CAT(a, b) RF_RUN_CAT2(a, b)
// RF_RUN_VALUE(PlayerController, SpeedGlobal) lists PlayerController::SpeedGlobal.
#define RF_RUN_VALUE(Class, field) \
  static const bool RF_RUN_CAT(rf_run_value_, __LINE__) = \
      ::rf::RunState::add(#Class "." #field, &Class::field);
