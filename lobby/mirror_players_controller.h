#pragma once
// The server's list of identified connections: one connection per account.

#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace lobby {

namespace MirrorLobby {
class Player;
}

class MirrorPlayersController : public engine::Component {
public:
    // An older connection unheard for this long counts as gone.
    double SilentAfterSeconds = 10.0;
    // Whether the one-connection-per-account rule applies (a developer setting).
    std::function<bool()> OnlyOneUserPerAccount = [] { return true; };
    // Asks the web service to deactivate the account of a refused second connection.
    std::function<void(MirrorLobby::Player&)> RequestDisableAccount;

    static MirrorPlayersController* Instance();
    ~MirrorPlayersController() override;
    void Awake() override;

    // Lists the player, or refuses it when its account is already connected.
    // True when listed (TargetConnectedSuccessfully went out).
    bool ConnectPlayer(MirrorLobby::Player& player);
    void DisconnectPlayer(MirrorLobby::Player& player);
    bool IsListed(const MirrorLobby::Player& player) const;
    size_t Count() const;

private:
    std::vector<engine::Ref<MirrorLobby::Player>> _connectedPlayers;
};

}  // namespace lobby
