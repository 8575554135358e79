/*
 * Builds a match's bots and starts and stops them together. Initialize gathers the parts bots may
 * use and has to run before InitializeBot, which draws from those lists, creates the mech, wires
 * its pilot and records it in ActiveBots. A new bot stays switched off until the callback set up
 * by StartMatch initializes it. Humans are numbered before bots, and that number decides both
 * start point and team.
 */
#include "arena/bots_controller.h"

#include <algorithm>
#include <stdexcept>

#include "arena/bot_mech_controller.h"
#include "arena/grass_component.h"
#include "arena/maps_controller.h"
#include "arena/shooter_bot_weapons.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/init_player.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "records/bot_names.h"
#include "records/match_extensions.h"

namespace arena {

namespace {

int Humans(const lobby::MirrorLobby::Match& match) {
    return match.Players ? static_cast<int>(match.Players->size()) : 0;
}

// Flattens the groups into one list of the entries marked BotUse. The shared pointers keep those
// entries alive alongside the catalogue.
template <class Entry, class Group, class Member>
void CollectBotParts(std::vector<std::shared_ptr<const Entry>>& out, const std::vector<Group>& groups,
                     Member member) {
    out.clear();
    for (const Group& group : groups)
        for (const auto& entry : group.*member)
            if (entry && entry->BotUse)
                out.push_back(entry);
}

template <class Entry>
std::shared_ptr<const Entry> Draw(engine::Random& random,
                                  const std::vector<std::shared_ptr<const Entry>>& list) {
    // Range excludes its upper end, so a list of 5 gives indexes 0 to 4. An empty list gives
    // nullptr, meaning no such part.
    return list.empty() ? nullptr : list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
}

// Gives nullptr both for an index past the last group and for an empty group, so a race missing
// from the catalogue does not read out of bounds.
template <class Group, class Member>
auto FirstOfGroup(const std::vector<Group>& groups, size_t index, Member member)
    -> std::decay_t<decltype((groups[0].*member)[0])> {
    if (index >= groups.size() || (groups[index].*member).empty())
        return nullptr;
    return (groups[index].*member).front();
}

}  // namespace

// The lists are cleared first, so calling this again does not double the entries, and without a
// catalogue they are left empty.
void BotsController::Initialize() {
    RightArms.clear();
    LeftArms.clear();
    Tails.clear();
    if (!Catalogue) {
        engine::Log::Error("Bots have no part catalogue");
        return;
    }
    CollectBotParts(RightArms, Catalogue->RightArmDb.RightArms, &mech::RightArms::RightArm);
    CollectBotParts(LeftArms, Catalogue->LeftArmDb.LeftArmsByRace, &mech::LeftArms::LeftArm);
    CollectBotParts(Tails, Catalogue->TailDb.Tails, &mech::TailArms::Tails);
}

engine::Transform* BotsController::GetInitialPosition(const lobby::MirrorLobby::Match& match,
                                                      int botIndex) const {
    MapsController* maps = MapsController::Of(World());
    if (!maps)
        return nullptr;
    // With 3 humans, bot 0 is number 3 and bot 1 is number 4, so bots take the places after the
    // humans.
    const int number = Humans(match) + botIndex;
    switch (match.MatchTeamMode) {
        case lobby::MatchTeamMode::ALONE:
            return maps->GetInitialPosition(match.MapIndex, number);
        case lobby::MatchTeamMode::TWO_PLAYERS_TEAM:
        case lobby::MatchTeamMode::THREE_PLAYERS_TEAM:
            return maps->GetTeamInitialPosition(match.MapIndex, number);
    }
    return nullptr;
}

int16_t BotsController::GetPlayerTeam(const lobby::MirrorLobby::Match& match, int botIndex) {
    const int number = Humans(match) + botIndex;
    switch (match.MatchTeamMode) {
        case lobby::MatchTeamMode::ALONE:
        case lobby::MatchTeamMode::TWO_PLAYERS_TEAM:
            return static_cast<int16_t>(number);
        case lobby::MatchTeamMode::THREE_PLAYERS_TEAM:
            // Numbers alternate between two teams: after 3 humans, bot 0 (number 3) joins team 1
            // and bot 1 (number 4) team 0.
            return static_cast<int16_t>(number % 2);
    }
    // An unlisted mode throws here, whereas GetInitialPosition returns null for it. InitializeBot
    // asks for the team first, so the exception leaves before a mech exists.
    throw std::out_of_range("team mode " + std::to_string(static_cast<int>(match.MatchTeamMode)));
}

std::string BotsController::GenerateRandomBotName() {
    const auto& names = lobby::BotNames::All();
    const size_t first = static_cast<size_t>(World().Rng().Range(0, static_cast<int>(names.size())));
    auto used = [&](const std::string& name) {
        return std::find(_usedNames.begin(), _usedNames.end(), name) != _usedNames.end();
    };
    std::string name;
    // Starts at a random name and walks on, wrapping at the end, until one is free. With 3 names
    // and a start at 2 it tries 2, 0, 1.
    for (size_t i = 0; i < names.size() && name.empty(); ++i) {
        std::string candidate(names[(first + i) % names.size()]);
        if (!used(candidate))
            name = std::move(candidate);
    }
    // All names are taken: the one first drawn gets a number, from 2 upwards, until the result is
    // unused.
    for (int n = 2; name.empty(); ++n) {
        std::string candidate = std::string(names[first]) + std::to_string(n);
        if (!used(candidate))
            name = std::move(candidate);
    }
    _usedNames.push_back(name);
    return name;
}

// Returns nullptr, after logging, when there is no start point or catalogue or the template lacks
// a needed part; such a bot never enters ActiveBots.
BotMechController* BotsController::InitializeBot(const lobby::MirrorLobby::Match& match, int botIndex,
                                                 int16_t mmr) {
    const int16_t team = GetPlayerTeam(match, botIndex);
    engine::Transform* start = GetInitialPosition(match, botIndex);
    if (!start || !Catalogue) {
        engine::Log::Error("Bot " + std::to_string(botIndex) + " of match " + match.MatchId +
                           " has no start point");
        return nullptr;
    }
    engine::GameObject* object = World().Instantiate(PlayerMechControllerToInstantiate, start->Position(),
                                                     start->Rotation(), &GetTransform());
    auto* hub = object ? object->GetComponent<mech::PlayerMechController>() : nullptr;
    if (!hub || !hub->Stats || !hub->InitPlayer) {
        engine::Log::Error("Bot " + std::to_string(botIndex) + " of match " + match.MatchId +
                           " could not be built");
        // A mech that was created but is incomplete is removed again, so it does not stay behind
        // in the arena.
        if (object)
            World().Destroy(object);
        return nullptr;
    }
    // Match key, name, team and rating are all set before Spawn below, so the object already
    // carries them when the server spawns it.
    hub->MatchId = match.MatchId;
    if (auto* identity = object->GetComponent<net::NetworkIdentity>())
        identity->SetMatchKey(lobby::MatchExtensions::ToGuid(match.MatchId));
    hub->Stats->Rules().MMR = mmr;
    hub->Stats->SetNetworkCurrentMMR(mmr);
    hub->Stats->SetNetworkPlayerTeam(team);
    hub->Stats->SetNetworkName(GenerateRandomBotName());
    hub->Stats->SetNetworkPlayerNetId(kBotPlayerNetId);
    if (auto* grass = object->GetComponent<GrassComponent>())
        grass->MapIndex = match.MapIndex;

    auto& agent = object->AddComponent<engine::NavMeshAgent>(AgentSettings);
    // Off until the match starts; BotMechController::Initialize enables both the agent and the
    // pilot.
    agent.SetEnabled(false);
    auto& bot = object->AddComponent<BotMechController>();
    bot.Agent = &agent;
    bot.PlayerMechController = hub;
    bot.Match = Match;
    bot.Bots = this;
    // A WeaponsOf hook decides first, then weapons found on the mech or its children. Only if that
    // yields nothing is an adapter around the mech's ShooterController added.
    bot.Weapons = WeaponsOf ? WeaponsOf(*object) : object->GetComponentInChildren<BotWeapons>(true);
    if (!bot.Weapons && hub->ShooterController)
        bot.Weapons = &object->AddComponent<ShooterBotWeapons>(*hub->ShooterController);
    bot.SetEnabled(false);

    if (Server)
        Server->Spawn(*object);

    engine::Random& random = World().Rng();
    // Body and vorpel share one race so that they match, while the shoulders draw their own. The
    // arms and tail come from the bot lists whatever their race.
    const size_t race = static_cast<size_t>(random.Range(0, 4));
    const size_t shoulderRace = static_cast<size_t>(random.Range(0, 4));
    hub->InitPlayer->Init(
        FirstOfGroup(Catalogue->MechBodyDb.BodysByRace, race, &mech::Bodys::Body),
        FirstOfGroup(Catalogue->VorpelDb.VorpelsByRace, race, &mech::Vorpels::Vorpel), Draw(random, LeftArms),
        Draw(random, RightArms),
        FirstOfGroup(Catalogue->ShouldersDb.ShouldersByRace, shoulderRace, &mech::Shoulders::Shoulder),
        Draw(random, Tails));
    ActiveBots.emplace_back(&bot);
    return &bot;
}

void BotsController::StartMatch() {
    Invoke(
        [this] {
            // ActiveBots is read when the delay ends, so bots added in the meantime start too and
            // those already destroyed are skipped.
            for (const auto& ref : ActiveBots)
                if (BotMechController* bot = ref.Get())
                    bot->Initialize();
        },
        kStartDelay);
}

// Each bot applies its own stop delay, so they play on briefly after this returns.
void BotsController::EndGame() {
    for (const auto& ref : ActiveBots)
        if (BotMechController* bot = ref.Get())
            bot->EndGame();
}

}  // namespace arena
