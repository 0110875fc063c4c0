/*
 * Copies two stored values onto labels and turns button presses into a scene request, a toggle of
 * the quit question or the end of the program. Nothing here watches the settings, so a value
 * stored while the menu stays on appears at the next Mostrar.
 */
#include "progress/MenuScreen.h"

#include <cmath>
#include <string>

#include "game/StoredKeys.h"
#include "game/TextoNumero.h"
#include "platform/Describe.h"
#include "platform/ProgramExit.h"
#include "platform/World.h"
#include "progress/GuiController.h"

RF_COMPONENT(MenuScreen)

void MenuScreen::describe(rf::TypeBuilder<MenuScreen>& d) {
  d.field("recorde", &MenuScreen::recorde);
  d.field("moedas", &MenuScreen::moedas);
  d.field("confirmarSair", &MenuScreen::confirmarSair);
  d.op("Mostrar", &MenuScreen::Mostrar);
  d.op("Play", &MenuScreen::Play);
  d.op("PerguntarSair", &MenuScreen::PerguntarSair);
  d.op("Sair", &MenuScreen::Sair);
}

void MenuScreen::Mostrar() {
  if (recorde)
    recorde->setText(std::to_string(TextoNumero::inteiro(rf::settings().getFloat(StoredKeys::Recorde))));
  if (moedas) {
    char buf[48];
    moedas->setText(TextoNumero::geral(buf, sizeof buf, "X", rf::settings().getFloat(StoredKeys::Coins)));
  }
}

void MenuScreen::Play() {
  // With no GuiController in the scene the press does nothing.
  if (GuiController* gui = GuiController::naCena()) gui->GoToScene("Jogo");
}

void MenuScreen::PerguntarSair() {
  if (confirmarSair) confirmarSair->setActive(!confirmarSair->activeSelf());
}

void MenuScreen::Sair() { rf::requestProgramExit(); }

void MenuScreen::onActivate() { Mostrar(); }
