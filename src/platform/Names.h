#pragma once
// Names of assets that data files refer to: checked when a file is loaded,
// so that a misspelt clip or picture stops the game before it starts.

#include <string>
#include <string_view>

#include "platform/TypeInfo.h"

namespace rf {

// Names of files that the game loads by name (scenes, templates, animation
// controllers) stay inside their folder: a name is refused when it is empty,
// holds '/', '\\', "..", a control character (below a space, or DEL), or is
// longer than 200 bytes. Returns what is wrong ("holds '/'"), or an empty
// string for a good name. Spaces and any other UTF-8 text are fine
// ("Cenario 1", "Robô").
std::string nameProblem(std::string_view name);

template <NameKind K>
struct CheckedName {
  std::string value;
  bool empty() const { return value.empty(); }
  bool operator==(const CheckedName&) const = default;
};

using ClipName = CheckedName<NameKind::Clip>;
using PictureName = CheckedName<NameKind::Picture>;
using ControllerName = CheckedName<NameKind::Controller>;

inline const char* nameKindLabel(NameKind k) {
  switch (k) {
    case NameKind::Clip:
      return "sound clip";
    case NameKind::Picture:
      return "picture";
    case NameKind::Controller:
      return "animation controller";
    case NameKind::Font:
      return "font";
  }
  return "name";
}

}  // namespace rf
