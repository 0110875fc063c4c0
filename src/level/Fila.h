#pragma once
// Fila: one queue of segment templates for SpawnCenario. A plain value: it is
// copied, never shared. Both arrays have the same length; index k holds
// template number k + 1 and the horizontal offset from the reference point at
// which its copies are placed (the template's own x as loaded).

#include <vector>

#include "platform/Object.h"
#include "platform/Ref.h"

struct Fila {
  std::vector<rf::Ref<rf::GameObject>> cenario;
  std::vector<float> diferenca;
};
