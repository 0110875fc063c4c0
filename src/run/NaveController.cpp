#include "run/NaveController.h"

#include "platform/Describe.h"
#include "platform/RunState.h"

RF_COMPONENT(NaveController)

bool NaveController::acabouNave = false;
bool NaveController::desButon = false;
int NaveController::Comandos = 0;

RF_RUN_VALUE(NaveController, acabouNave)
RF_RUN_VALUE(NaveController, desButon)
RF_RUN_VALUE(NaveController, Comandos)

void NaveController::describe(rf::TypeBuilder<NaveController>& d) {
  d.op("ccomandos", &NaveController::ccomandos);
  d.op("DiminuirVida", &NaveController::DiminuirVida);
}

void NaveController::ccomandos(int comandos) { Comandos = comandos; }

void NaveController::DiminuirVida(float) {}
