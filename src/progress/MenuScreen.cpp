#include "progress/MenuScreen.h"

#include <cmath>
#include <string>

#include "platform/Describe.h"
#include "platform/World.h"
#include "game/StoredKeys.h"

RF_COMPONENT(MenuScreen)

void MenuScreen::describe(rf::TypeBuilder<MenuScreen>& d) {
  d.field("recorde", &MenuScreen::recorde);
  d.field("moedas", &MenuScreen::moedas);
  d.op("Mostrar", &MenuScreen::Mostrar);
  d.op("Play", &MenuScreen::Play);
}

namespace {
// Whole numbers for the labels: the fraction is cut off, never rounded up.
std::string inteiro(float v) {
  return std::to_string(static_cast<long long>(std::trunc(v)));
}
}  // namespace

void MenuScreen::Mostrar() {
  if (recorde) recorde->setText(inteiro(rf::settings().getFloat(StoredKeys::Recorde)));
  if (moedas) moedas->setText("X" + inteiro(rf::settings().getFloat(StoredKeys::Coins)));
}

void MenuScreen::Play() {
  rf::world().requestScene("Jogo");
}

void MenuScreen::onActivate() {
  Mostrar();
}
