/*
 * Writes the latest hit over one static record. note climbs to the top of the source's tree,
 * pathBelow names the objects under it and append cuts the text to the buffer.
 */
#include "run/HitRecord.h"

#include <cstring>
#include <string_view>

#include "platform/World.h"

HitRecord HitRecord::last;

namespace {

constexpr std::string_view kCopy = "(Clone)";

std::string_view bare(std::string_view name) {
  return name.ends_with(kCopy) ? name.substr(0, name.size() - kCopy.size()) : name;
}

// Appends to a zero-ended buffer of HitRecord::kRoom, cutting what does not fit.
void append(char* out, std::string_view text) {
  const size_t used = std::strlen(out);
  // One byte stays reserved for the closing zero: with 60 used, 3 more characters fit.
  const size_t n = std::min(text.size(), HitRecord::kRoom - 1 - used);
  std::memcpy(out + used, text.data(), n);
  out[used + n] = '\0';
}

void pathBelow(const rf::GameObject& o, const rf::GameObject& top, char* out) {
  if (&o == &top) return;
  if (o.parent() && o.parent() != &top) {
    // Ancestors are written first, so B under A under the top gives "A/B".
    pathBelow(*o.parent(), top, out);
    append(out, "/");
  }
  append(out, bare(o.name()));
}

}  // namespace

void HitRecord::note(const rf::GameObject& source, bool ship, float x) {
  const rf::GameObject* top = &source;
  while (top->parent()) top = top->parent();
  last.what[0] = last.segment[0] = '\0';
  pathBelow(source, *top, last.what);
  // A source that is itself the top leaves the path empty, so its own name is used.
  if (!last.what[0]) append(last.what, bare(source.name()));
  const rf::GameObject* in = top->tag() == "Fim" ? top : nullptr;
  if (!in)
    for (const rf::GameObject* f : source.world().objectsWithTag("Fim")) {
      const float fx = f->transform().position().x;
      // With roots starting at 0, 50 and 100 and x at 70, the one at 50 is kept.
      if (!f->parent() && fx <= x && (!in || fx > in->transform().position().x)) in = f;
    }
  if (in) append(last.segment, bare(in->name()));
  last.ship = ship;
  ++last.count;
}
