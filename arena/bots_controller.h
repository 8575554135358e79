#pragma once
// The bots of one match, on the match object beside its manager: builds each
// bot with a random loadout of parts marked for bots, a name no other bot of
// the match has, its team and start point, and its navigation agent on the
// match's own mesh; starts them a while after the match starts and stops
// them when it ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arena/bot_seams.h"
#include "engine/nav/nav_crowd.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/mech_catalogue.h"
#include "records/match.h"

namespace engine {
class Transform;
}

namespace net {
class NetworkServer;
}

namespace arena {

class BotMechController;

class BotsController : public engine::Component {
public:
    static constexpr double kStartDelay = 4.5;
    // Shown to clients as a bot's player network id.
    static constexpr uint32_t kBotPlayerNetId = 9999999;

    mech::MechCatalogueRef Catalogue;
    std::string PlayerMechControllerToInstantiate = "mech/mech";
    engine::NavAgentSettings AgentSettings;

    net::NetworkServer* Server = nullptr;
    BotMatch* Match = nullptr;
    // The weapons a bot fires with; unset, the BotWeapons among the mech's
    // components, else the mech's own weapons.
    std::function<BotWeapons*(engine::GameObject& mech)> WeaponsOf;

    std::vector<engine::Ref<BotMechController>> ActiveBots;
    std::vector<std::shared_ptr<const mech::RightArm>> RightArms;
    std::vector<std::shared_ptr<const mech::LeftArm>> LeftArms;
    std::vector<std::shared_ptr<const mech::Tail>> Tails;

    // The parts bots may carry, in catalogue order.
    void Initialize();
    // Builds, spawns and equips bot `botIndex`; its MMR is `mmr` (the first
    // human's, 0 with none). nullptr (logged) when it cannot be placed or built.
    BotMechController* InitializeBot(const lobby::MirrorLobby::Match& match, int botIndex, int16_t mmr);
    // The bots come alive kStartDelay seconds from now.
    void StartMatch();
    void EndGame();

    // The start point of bot `botIndex` on the match's map, or nullptr.
    engine::Transform* GetInitialPosition(const lobby::MirrorLobby::Match& match, int botIndex) const;
    // Throws std::out_of_range for a team mode outside the enumeration.
    static int16_t GetPlayerTeam(const lobby::MirrorLobby::Match& match, int botIndex);
    // A name not yet given in this match: a random one, else the next free one
    // after it in the list; once every name is given, a numbered one.
    std::string GenerateRandomBotName();

private:
    std::vector<std::string> _usedNames;
};

}  // namespace arena
