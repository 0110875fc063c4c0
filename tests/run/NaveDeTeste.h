/*
 * Steering commands and damage go into two public vectors in call order. Neither override calls
 * NaveController, so its own handling of them does not run.
 */
#pragma once
// A ship stand-in that records the calls it takes.

#include <string>
#include <vector>

#include "run/NaveController.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class NaveDeTeste : public NaveController {
 public:
  static void describe(rf::TypeBuilder<NaveDeTeste>& d);
  void ccomandos(int comandos) override { comandosRecebidos.push_back(comandos); }
  void DiminuirVida(float vida) override { danos.push_back(vida); }

  std::vector<int> comandosRecebidos;
  std::vector<float> danos;
};
