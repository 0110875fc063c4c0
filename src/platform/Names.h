#pragma once
// Names of assets that data files refer to: checked when a file is loaded,
// so that a misspelt clip or picture stops the game before it starts.

#include <string>

#include "platform/TypeInfo.h"

namespace rf {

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
    case NameKind::Clip: return "sound clip";
    case NameKind::Picture: return "picture";
    case NameKind::Controller: return "animation controller";
    case NameKind::Font: return "font";
  }
  return "name";
}

}  // namespace rf
