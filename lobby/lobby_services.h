#pragma once
// What the lobby asks of the game's web service and of the server that hosts
// the matches. The dedicated server wires the real ones; tests use fakes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/loadout_validation.h"

namespace engine {
class GameObject;
}

namespace lobby {

namespace MirrorLobby {
class Player;
}

struct ConfirmedPlayer {
    std::string Id;
    std::string Username;
    bool IsRoomManager = false;
};

struct PlayerRating {
    int32_t Mmr = 0;
    int32_t Rank = -1;
};

// Replies run later on the main thread, and only while the asker lives.
class LobbyServices {
public:
    using Asker = engine::Ref<engine::Component>;
    virtual ~LobbyServices() = default;
    // Redeems the client's single-use identity ticket; nothing when the
    // service does not confirm it.
    virtual void ConfirmIdentity(const std::string& ticket, Asker asker,
                                 std::function<void(std::optional<ConfirmedPlayer>)> done) = 0;
    // Nothing on failure.
    virtual void GetMMR(const std::string& playerDatabaseId, Asker asker,
                        std::function<void(std::optional<PlayerRating>)> done) = 0;
    // The player's stored mechs, creatures and parts, by its confirmed identity; nothing on failure.
    virtual void GetStoredData(const std::string& playerDatabaseId, Asker asker,
                               std::function<void(std::optional<mech::StoredData>)> done) = 0;
    virtual void BanPlayer(const std::string& playerDatabaseId, const std::string& playerName) = 0;
    virtual void DisableAccount(const std::string& playerDatabaseId, const std::string& playerName) = 0;
};

// The server's side of a begun match: its mechs live in the match's own world.
class MatchHost {
public:
    virtual ~MatchHost() = default;
    // Checks the loadout and spawns the player's mech at its start point under
    // the match's referee; null (logged) when refused.
    virtual engine::GameObject* SpawnPlayerMech(MirrorLobby::Player& player, const mech::ClientLoadout& loadout) = 0;
    virtual void DestroyMech(engine::GameObject& mech) = 0;
};

}  // namespace lobby
