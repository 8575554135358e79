#pragma once
// The boosters a mech has collected. Each raises its stats for the rest of
// its life (the stats' booster rule) and shows as a counter over the mech; at
// death the mech scatters them as items for others to collect.

#include <cstdint>
#include <string>

#include "arena/booster_item.h"
#include "mech/mech_boosters.h"
#include "net/networked_component.h"
#include "net/remote_call.h"
#include "net/synced.h"

namespace mech {
class PlayerMechController;
}

namespace arena {

class BoosterController : public net::NetworkedComponent, public mech::MechBoosters {
public:
    net::Synced<int16_t> Booster{this, "Booster", &BoosterController::UpdateBoosterCount};

    // The item dropped at death.
    std::string BoosterPrefab = kBoosterItemTemplate;
    mech::PlayerMechController* PlayerMechController = nullptr;

    // What the counter over the mech shows (clients): its frame appears with
    // the first booster; each change plays the mech's booster effect.
    bool CounterShown = false;
    std::string BoosterText;
    int BoosterEffects = 0;

    // Server: adds boosters and raises the mech's stats by them. The count
    // saturates and never goes down while the mech lives.
    void AddBooster(int16_t count);
    // Server, at death: one scattered item per booster, or one for a mech
    // that had none. Runs once.
    void DropBooster() override;

    void RpcShowBooster() { kRpcShowBooster.Send(*this); }
    static const net::ClientCall<BoosterController> kRpcShowBooster;

    void Awake() override;

private:
    bool Decides() const { return IsServer() || !IsClient(); }
    void UpdateBoosterCount(const int16_t& oldCount, const int16_t& newCount);
    void HandleRpcShowBooster();
    bool _dropped = false;
};

inline const net::ClientCall<BoosterController> BoosterController::kRpcShowBooster{
    "RpcShowBooster", &BoosterController::HandleRpcShowBooster};

}  // namespace arena
