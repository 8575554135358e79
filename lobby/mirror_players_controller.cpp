/*
 * Keeps the server's list of connected players and decides, when one is added, whether its account
 * may hold another connection. Adding first sweeps out dead references, then looks for an older
 * entry of the same account and either replaces it or refuses both. The list holds references, so
 * an entry may outlast its player until the next add or removal.
 */
#include "lobby/mirror_players_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "lobby/player.h"

namespace lobby {

namespace {
MirrorPlayersController* g_instance = nullptr;
}

MirrorPlayersController* MirrorPlayersController::Instance() { return g_instance; }

MirrorPlayersController::~MirrorPlayersController() {
    // Only the registered controller clears the pointer, so destroying an older one leaves its
    // successor reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

void MirrorPlayersController::Awake() { g_instance = this; }

bool MirrorPlayersController::IsListed(const MirrorLobby::Player& player) const {
    return std::any_of(_connectedPlayers.begin(), _connectedPlayers.end(),
                       [&](const auto& p) { return p.Get() == &player; });
}

size_t MirrorPlayersController::Count() const {
    return static_cast<size_t>(std::count_if(_connectedPlayers.begin(), _connectedPlayers.end(),
                                             [](const auto& p) { return p.Valid(); }));
}

bool MirrorPlayersController::ConnectPlayer(MirrorLobby::Player& player) {
    _connectedPlayers.erase(std::remove_if(_connectedPlayers.begin(), _connectedPlayers.end(),
                                           [](const auto& p) { return !p.Valid(); }),
                            _connectedPlayers.end());
    if (IsListed(player))
        return true;  // the same connection again: never a second connection of itself
    // A room manager skips the account rule and may hold several connections.
    if (OnlyOneUserPerAccount() && !player.IsRoomManager()) {
        for (auto& listed : _connectedPlayers) {
            MirrorLobby::Player* older = listed.Get();
            if (!older || older->PlayerDatabaseId.Get() != player.PlayerDatabaseId.Get())
                continue;
            if (older->SecondsSilent() >= SilentAfterSeconds) {
                // A player back after a drop: the old connection is the one that goes.
                engine::Log::Info("Closing the silent connection of account " + older->PlayerDatabaseId.Get());
                // Emptying the entry leaves the vector's layout alone inside the loop. The next
                // add or removal erases it, and Count skips it until then.
                listed.Reset();
                older->DisconnectWithMessage(MirrorMessage::NONE);
                break;
            }
            // The account is in use elsewhere, so both connections close. With a limit of 10
            // seconds, an entry silent for 9.9 ends here and one silent for 10 is replaced above.
            older->DisconnectWithMessage(MirrorMessage::USER_ALREADY_CONNECTED);
            player.DisconnectWithMessage(MirrorMessage::USER_ALREADY_CONNECTED);
            if (RequestDisableAccount)
                RequestDisableAccount(player);
            return false;
        }
    }
    _connectedPlayers.emplace_back(&player);
    player.kTargetConnectedSuccessfully.Send(player);
    return true;
}

void MirrorPlayersController::DisconnectPlayer(MirrorLobby::Player& player) {
    _connectedPlayers.erase(std::remove_if(_connectedPlayers.begin(), _connectedPlayers.end(),
                                           [&](const auto& p) { return !p.Valid() || p.Get() == &player; }),
                            _connectedPlayers.end());
}

}  // namespace lobby
