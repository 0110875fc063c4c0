#pragma once
// The stored progress: every key the game keeps in rf::settings(), with its
// type and the fallback its readers apply. This is the game's whole persistent
// format; the names are what the save file holds, so they never change.
//
// An absent key reads 0. A reader that needs a positive value treats anything
// not greater than 0 (absent, zero, negative) as missing and uses the
// fallback; for "forca", "forcaSuper" and "ganhoVida" the runner's creation
// also writes the fallback back, for "vidaPlayer" and "vidaNave" it is only
// used. The other keys have no fallback: 0 is a valid value.

#include <string_view>

#include "platform/SettingsStore.h"

namespace StoredKeys {

// Floats.
inline constexpr std::string_view Coins = "Coins";            // coins owned, spent in the shop
inline constexpr std::string_view Recorde = "Recorde";        // best distance of any run
inline constexpr std::string_view forca = "forca";            // damage of a normal shot
inline constexpr std::string_view forcaSuper = "forcaSuper";  // damage of a super shot
inline constexpr std::string_view ganhoVida = "ganhoVida";    // life given back by a heart
inline constexpr std::string_view vidaPlayer = "vidaPlayer";  // the runner's maximum life
inline constexpr std::string_view vidaNave = "vidaNave";      // the ship's maximum life
inline constexpr std::string_view SpeedGlobal =
    "SpeedGlobal";  // written 0 at the runner's creation, never read

// Ints: the shop's upgrade level (0..4) of each attribute above.
inline constexpr std::string_view bulletNivel = "bulletNivel";            // of "forca"
inline constexpr std::string_view superBulletNivel = "superBulletNivel";  // of "forcaSuper"
inline constexpr std::string_view vidaNivel = "vidaNivel";                // of "ganhoVida"
inline constexpr std::string_view playerNivel = "playerNivel";            // of "vidaPlayer"
inline constexpr std::string_view naveNivel = "naveNivel";                // of "vidaNave"

// Fallbacks, used while the stored value is not greater than 0.
inline constexpr float forcaFallback = 300;
inline constexpr float forcaSuperFallback = 800;
inline constexpr float ganhoVidaFallback = 200;
inline constexpr float vidaPlayerFallback = 1000;
inline constexpr float vidaNaveFallback = 1000;

// The stored float, or the fallback when it is not greater than 0.
inline float floatOrFallback(std::string_view key, float fallback) {
  float v = rf::settings().getFloat(key);
  return v > 0 ? v : fallback;
}

// Stores the fallback when the stored float is not greater than 0.
inline void storeFallbackIfMissing(std::string_view key, float fallback) {
  if (rf::settings().getFloat(key) <= 0) rf::settings().setFloat(key, fallback);
}

}  // namespace StoredKeys
