/*
 * Turns a level's passenger count into coins: the count times Rent, less the tolls paid. The
 * result is kept in totalReward, logged, added to the player's coins and shown on the level's
 * reward label.
 */
#include "passengers/DefineDes.h"

#include <cstdint>

#include "audio/SoundHandler.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/ui/TextLabel.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

Ref<DefineDes> DefineDes::define;

namespace {
// Fares are 32-bit whole numbers that wrap like the platform's integers rather than overflow.
int wrap32(long long value) {
    // Going through unsigned keeps the low 32 bits, so 2147483648 becomes -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(value));
}
}  // namespace

void DefineDes::reflect(ClassBuilder<DefineDes>& c) {
    c.staticField("define", &DefineDes::define)
        .field("destination", &DefineDes::destination)
        .field("destinationLeft", &DefineDes::destinationLeft)
        .field("passCamera", &DefineDes::passCamera)
        .field("Reached", &DefineDes::Reached)
        .field("Rent", &DefineDes::Rent)
        .field("totalReward", &DefineDes::totalReward)
        .field("Passlimit", &DefineDes::Passlimit)
        .op("CalculateReward", &DefineDes::CalculateReward);
}

void DefineDes::start() {
    // The instance started last is the one others reach through define.
    define = this;
    Reached = false;
}

// Each call passes the reward to addCoins again, so it belongs once at a level's end.
void DefineDes::CalculateReward() {
    GameManager& level = GameManager::gameInstance.require();
    // Widened before multiplying so the product cannot overflow int: 12 passengers at Rent 10 give
    // 120, and a toll of 30 leaves 90.
    totalReward = wrap32(static_cast<long long>(level.totalPas) * Rent);
    totalReward = wrap32(static_cast<long long>(totalReward) - level.tollPaid);
    Log::info(intText(totalReward));
    _Player_Prefs::addCoins(totalReward);
    // The fare rings in; a level that earned nothing stays quiet.
    SoundHandler* sound = SoundHandler::SoundInstance.get();
    if (sound && totalReward != 0) sound->PlayCoinSound();
    level.rewardText->text = intText(totalReward);
}
