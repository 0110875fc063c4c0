/*
 * Settles a finished run in the settings store and animates the coins moving into the total.
 * onCreate fixes the target, temp, before anything moves, then starts MandarMoedas, which opens
 * and closes the counting period through stop. While stop is true, onFrame moves coins in the
 * store itself, so the stored total is provisional until temp is written by the routine, Scene or
 * onDestroy.
 */
#include "progress/GameOver.h"

#include "game/StoredKeys.h"
#include "game/TextoNumero.h"
#include "platform/Describe.h"
#include "platform/World.h"
#include "progress/ControlarGUI.h"
#include "progress/GuiController.h"
#include "run/PlayerController.h"

RF_COMPONENT(GameOver)

namespace {
// A step per frame, not per second: at 60 frames a second, the counting second can move about 300
// coins.
constexpr int kMoedasPorFrame = 5;
}  // namespace

void GameOver::describe(rf::TypeBuilder<GameOver>& d) {
  d.field("CoinsAtuais", &GameOver::CoinsAtuais);
  d.field("CoinsPartida", &GameOver::CoinsPartida);
  d.field("Recorde", &GameOver::Recorde);
  d.field("Distance", &GameOver::Distance);
  d.op("Scene", &GameOver::Scene);
}

void GameOver::mostrarTotal(float total) {
  if (!CoinsAtuais) return;
  char buf[48];
  CoinsAtuais->setText(TextoNumero::geral(buf, sizeof buf, "X", total));
}

void GameOver::mostrarPartida(int moedas) {
  if (!CoinsPartida) return;
  char buf[24];
  CoinsPartida->setText(TextoNumero::numero(buf, sizeof buf, "", moedas));
}

void GameOver::onCreate() {
  rf::SettingsStore& s = rf::settings();
  // The record is raised before the labels are filled, so a new record shows at once.
  if (ControlarGUI::time > s.getFloat(StoredKeys::Recorde))
    s.setFloat(StoredKeys::Recorde, ControlarGUI::time);
  char buf[24];
  if (Recorde)
    Recorde->setText(
        TextoNumero::numero(buf, sizeof buf, "", TextoNumero::inteiro(s.getFloat(StoredKeys::Recorde))));
  if (Distance)
    Distance->setText(TextoNumero::numero(buf, sizeof buf, "", TextoNumero::inteiro(ControlarGUI::time)));
  mostrarTotal(s.getFloat(StoredKeys::Coins));
  mostrarPartida(PlayerController::coins);
  // Taken while both amounts are untouched; onFrame changes the stored total and the run's coins,
  // so the sum could not be worked out again later.
  temp = s.getFloat(StoredKeys::Coins) + static_cast<float>(PlayerController::coins);
  acertado_ = true;
  // Set before the routine starts, so that onDestroy stores the target even if the screen goes
  // away during the first wait.
  pendente_ = true;
  startRoutine(MandarMoedas());
}

rf::Routine GameOver::MandarMoedas() {
  rf::SettingsStore& s = rf::settings();
  stop = false;
  co_await rf::waitSeconds(1);
  stop = true;
  mostrarPartida(PlayerController::coins);
  mostrarTotal(s.getFloat(StoredKeys::Coins));
  co_await rf::waitSeconds(1);
  // Ends the counting in onFrame before the final amounts are written. Coins not yet counted are
  // already part of temp, so clearing them loses nothing.
  stop = false;
  s.setFloat(StoredKeys::Coins, temp);
  PlayerController::coins = 0;
  mostrarPartida(0);
  mostrarTotal(s.getFloat(StoredKeys::Coins));
  s.setFloat(StoredKeys::Coins, temp);
  pendente_ = false;
}

void GameOver::onFrame() {
  if (!stop) return;
  rf::SettingsStore& s = rf::settings();
  const float total = s.getFloat(StoredKeys::Coins);
  // The label shows the total from before this frame's step, and the store may pass the target for
  // one frame. With a total of 100 and 7 coins, temp is 107: the store goes 105, 110, 107 while
  // the label shows 100, 105, 107.
  if (total < temp) {
    mostrarTotal(total);
    s.setFloat(StoredKeys::Coins, total + kMoedasPorFrame);
  } else {
    s.setFloat(StoredKeys::Coins, temp);
    mostrarTotal(temp);
  }
  // The same 7 coins show as 7, 2, 0: the count drops to 2, then to -3, which is reset here before
  // it can be displayed.
  if (PlayerController::coins < 1) {
    PlayerController::coins = 0;
    mostrarPartida(0);
  } else {
    mostrarPartida(PlayerController::coins);
    PlayerController::coins = PlayerController::coins - kMoedasPorFrame;
  }
}

void GameOver::Scene(std::string scene) {
  // Only a screen that has settled the run has a target: a button that
  // reaches this screen before it was ever shown must not store a 0.
  if (acertado_) rf::settings().setFloat(StoredKeys::Coins, temp);
  // The target is stored before this lookup, so the coins are kept even when no GuiController is
  // found and the scene stays.
  if (GuiController* gui = GuiController::naCena()) gui->GoToScene(std::move(scene));
}

void GameOver::onDestroy() {
  // The scene went away (or the program ended) during the transfer: the
  // coins counted so far are not all the run brought.
  if (pendente_) rf::settings().setFloat(StoredKeys::Coins, temp);
}
