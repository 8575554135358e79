/*
 * Counts the boosters a mech collects, passes each gain to its stats and turns the count into
 * items at death. Adding and dropping run only where Decides holds. The hook of the synchronised
 * count and the RpcShowBooster call fill the fields that the counter displays.
 */
#include "arena/booster_controller.h"

#include <algorithm>
#include <limits>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/network_identity.h"

namespace arena {

void BoosterController::Awake() {
    if (!PlayerMechController)
        PlayerMechController = GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
}

void BoosterController::AddBooster(int16_t count) {
    if (!Decides() || count <= 0)
        return;
    // Tested before the count changes, so only a gain from zero sends the call.
    if (Booster.Get() == 0 && IsServer())
        RpcShowBooster();
    // Summed in 32 bits so it cannot wrap: 32760 + 10 is stored as 32767. The stats below still
    // receive the full 10.
    const int32_t total = std::min<int32_t>(int32_t{Booster.Get()} + count, std::numeric_limits<int16_t>::max());
    Booster.Set(static_cast<int16_t>(total));
    if (PlayerMechController && PlayerMechController->Stats)
        PlayerMechController->Stats->UpdateBoosterPlusStats(count);
}

void BoosterController::DropBooster() {
    if (!Decides() || _dropped)
        return;
    // Set before any item is created, so a repeated call drops nothing more.
    _dropped = true;
    const engine::GameObject& mech = PlayerMechController ? PlayerMechController->GetGameObject() : GetGameObject();
    const engine::Transform& at = mech.GetTransform();
    // Under the match object, so the items leave with the match.
    engine::Transform* parent = MatchObjectFor(mech);
    const std::optional<net::Guid> key = PlayerMechController ? PlayerMechController->MatchKey() : std::nullopt;
    net::NetworkServer* server = Identity() ? Identity()->Server() : nullptr;
    engine::Vector3 position = at.Position();
    // A count of 3 gives three items, a count of 0 gives one. All start at the same position and
    // spread by their own scatter.
    const int items = std::max<int>(Booster.Get(), 1);
    // Collected boosters drop at the floor's height; the one item of a mech
    // that had none drops where the mech is.
    if (Booster.Get() > 0)
        position.y = mech::MovementController::GROUNDED_Y;
    for (int i = 0; i < items; ++i)
        CreateBoosterItem(World(), BoosterPrefab, position, at.Rotation(), key, parent, server, /*scatter*/ true);
}

void BoosterController::UpdateBoosterCount(const int16_t&, const int16_t& newCount) {
    ++BoosterEffects;
    BoosterText = std::to_string(newCount);
}

void BoosterController::HandleRpcShowBooster() { CounterShown = true; }

}  // namespace arena
