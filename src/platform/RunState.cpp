/*
 * Keeps one process-wide list of named pointers to variables and can hash, save and write back the
 * values behind them. push() only appends; the next all() sorts by name, and the other operations
 * walk that order, so distinct names give the same hash whatever order they were registered in.
 */
#include "platform/RunState.h"

#include <algorithm>
#include <cstring>

namespace rf {

namespace {
std::vector<RunValue>& values() {
  // Built on first use, so push() works even from another file's static initializers.
  static std::vector<RunValue> v;
  return v;
}
bool sorted = false;

uint64_t mix(uint64_t h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
}  // namespace

bool RunState::push(RunValue v) {
  values().push_back(std::move(v));
  sorted = false;
  return true;
}

const std::vector<RunValue>& RunState::all() {
  if (!sorted) {
    std::sort(values().begin(), values().end(),
              [](const RunValue& a, const RunValue& b) { return a.name < b.name; });
    sorted = true;
  }
  return values();
}

uint64_t RunState::hash() {
  uint64_t h = 1469598103934665603ull;
  for (const RunValue& v : all()) {
    h = mix(h, v.name.data(), v.name.size());
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          // A string object's own bytes can hold a pointer, so its characters are hashed instead.
          if constexpr (std::is_same_v<T, std::string>)
            h = mix(h, p->data(), p->size());
          else
            h = mix(h, p, sizeof(T));
        },
        v.target);
  }
  return h;
}

RunStateSnapshot RunState::snapshot() {
  RunStateSnapshot out;
  out.values.reserve(all().size());
  for (const RunValue& v : all()) {
    RunStateSnapshot::Saved& s = out.values.emplace_back();
    s.name = v.name;
    std::visit([&](auto* p) { s.value = *p; }, v.target);
  }
  return out;
}

void RunState::restore(const RunStateSnapshot& saved) {
  // Both lists are sorted by name: one pass pairs them.
  const std::vector<RunValue>& now = all();
  size_t i = 0;
  // With a, b, d registered and a, c, d saved, b keeps its present value and c is ignored.
  for (const RunStateSnapshot::Saved& s : saved.values) {
    while (i < now.size() && now[i].name < s.name) ++i;
    if (i == now.size()) break;
    // Equal indexes must mean equal types in both variants, or std::get below throws.
    if (now[i].name != s.name || now[i].target.index() != s.value.index()) continue;
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          *p = std::get<T>(s.value);
        },
        now[i].target);
  }
}

}  // namespace rf
