#pragma once

// The fixed rules of the game: every number a player can rely on, written once. The code and
// the captions that show these numbers both read them from here.
namespace GameRules {

// The bus's fuel tank, in litres: a full tank, the most an order can fill, the fuel gauge's end.
inline constexpr float kTankLitres = 62.0f;
// The toll plaza's charge, in coins, paid at its barrier.
inline constexpr int kTollCoins = 50;
// Taken from the fare at the end of a level whose bus went through the toll plaza.
inline constexpr int kTollFareCut = 40;
// The price of fuel, in coins a litre.
inline constexpr int kCoinsPerLitre = 2;
// The litres a rewarded ad puts in the tank.
inline constexpr int kAdFillLitres = 10;

}  // namespace GameRules
