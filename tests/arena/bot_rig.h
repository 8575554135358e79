/*
 * Runs a network server with one map loaded and hands the bots a match made of plain lists, so a
 * test controls everything they perceive. The controller reads the world through ScriptedMatch and
 * gives the bots RecordingWeapons, which turns a decision into a log entry instead of damage. A
 * test adds bots, fills the lists and then either calls a bot's decision methods directly or lets
 * time pass with Run(). The constructor connects the match and the weapons before it initializes
 * the controller, and bots are added after that.
 */
#pragma once
// A match world on a served map with its bots: the match's humans, booster
// items and boxes are set by the test, and every bot fires through weapons
// that record what they were asked and answer as told.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "arena/bot_mech_controller.h"
#include "arena/bots_controller.h"
#include "arena/map_catalogue.h"
#include "arena/maps_controller.h"
#include "net/memory_transport.h"
#include "tests/arena/weapon_rig.h"
#include "tests/mech/mech_rig.h"

namespace arena::test {

inline std::shared_ptr<const MapCatalogue> ShippedMaps() {
    // Loaded once per process and shared by all tests. A failed load aborts the run, as there is
    // no map to continue with.
    static const MapCatalogue::LoadResult loaded = MapCatalogue::Load(CLANQOR_ASSETS_DIR "/maps");
    if (!loaded.Catalogue) {
        ADD_FAILURE() << loaded.Errors.at(0);
        std::abort();
    }
    return loaded.Catalogue;
}

// Map indices as the shipped catalogue orders them; they go into both the map loader and the match
// record.
inline constexpr int kCrater = 0;
inline constexpr int kCanyon = 1;

// Weapons that always aim and fire unless told otherwise, and log each use.
class RecordingWeapons : public engine::Component, public arena::BotWeapons {
public:
    // Ignores the weapon and the target, so reach and line of sight are left to the bot's own
    // checks.
    bool CanAimTarget(const mech::WeaponPart&, const engine::Transform&) const override { return Aims; }
    bool ServerUseRightArm(uint32_t id) override { return Use("right", id, RightFires); }
    bool ServerUseLeftArm(uint32_t id) override { return Use("left", id, LeftFires); }
    bool ServerUseTail(uint32_t id) override { return Use("tail", id, TailFires); }
    // Logged under its own name and with id 0, so Uses and Targets keep the same length and entry
    // i of one belongs to entry i of the other.
    bool ServerUseTailNotId() override { return Use("tail-no-id", 0, TailFires); }
    uint32_t WallLayer() const override { return 1u << MapLayers{}.Wall; }

    bool Aims = true;
    bool RightFires = true;
    bool LeftFires = true;
    bool TailFires = true;
    std::vector<std::string> Uses;
    std::vector<uint32_t> Targets;

private:
    // Logs the attempt before answering, so a weapon told not to fire still shows that the bot
    // tried it.
    bool Use(const char* what, uint32_t id, bool fires) {
        Uses.emplace_back(what);
        Targets.push_back(id);
        return fires;
    }
};

// The match as the bots read it.
class ScriptedMatch : public BotMatch {
public:
    // Refs to mechs that are gone are skipped, so a test can destroy a human without taking it off
    // the list. The items and boxes below work the same way.
    std::vector<mech::PlayerMechController*> HumanMechs() const override {
        std::vector<mech::PlayerMechController*> out;
        for (const auto& h : Humans)
            if (h.Get())
                out.push_back(h.Get());
        return out;
    }
    std::vector<engine::Transform*> BoosterItems() const override {
        std::vector<engine::Transform*> out;
        for (const auto& i : Items)
            if (i.Get())
                out.push_back(i.Get());
        return out;
    }
    std::vector<BotBox> Boxes() const override {
        std::vector<BotBox> out;
        // A box with life 0 counts as destroyed even while its object still exists.
        for (const BotBox& b : BoxList)
            if (b.Transform.Get() && b.Life > 0)
                out.push_back(b);
        return out;
    }
    // A mech without an entry has 0 boosters; with several entries the first one counts.
    int16_t BoostersOf(const mech::PlayerMechController& mech) const override {
        for (const auto& [who, count] : Boosters)
            if (who == &mech)
                return count;
        return 0;
    }
    bool Ended() const override { return HasEnded; }

    std::vector<engine::Ref<mech::PlayerMechController>> Humans;
    std::vector<engine::Ref<engine::Transform>> Items;
    std::vector<BotBox> BoxList;
    std::vector<std::pair<const mech::PlayerMechController*, int16_t>> Boosters;
    bool HasEnded = false;
};

struct BotArena {
    explicit BotArena(int mapIndex = kCrater, lobby::MatchTeamMode teamMode = lobby::MatchTeamMode::ALONE,
                      int humans = 0, uint64_t seed = 1)
        : rig(network.CreateServer()) {
        EXPECT_TRUE(rig.Server->Start(0));
        // Seeded before the map is loaded and any bot is drawn, so that everything random after it
        // repeats with the seed.
        World().Rng().Seed(seed);
        MapsController::LoadMatchMap(World(), ShippedMaps(), mapIndex);
        record.MatchId = "bot-match";
        record.MatchTeamMode = teamMode;
        record.MapIndex = static_cast<int16_t>(mapIndex);
        // The humans are entries in the record, without mechs. They shift the teams and start
        // points of the bots; a human to be seen or shot at comes from AddHuman(), which leaves
        // the record alone.
        for (int i = 0; i < humans; ++i)
            record.Players->emplace_back();
        auto& object = World().CreateGameObject("Match");
        bots = &object.AddComponent<BotsController>();
        bots->Catalogue = mech::test::ShippedCatalogue();
        bots->Server = rig.Server;
        bots->Match = &match;
        // Called for a bot's mech to provide its weapons. A test that wants the mechs' own weapons
        // clears this before it adds bots.
        bots->WeaponsOf = [](engine::GameObject& mech) -> arena::BotWeapons* {
            return &mech.AddComponent<RecordingWeapons>();
        };
        bots->Initialize();
    }

    engine::World& World() { return rig.ServerWorld(); }
    BotMechController& AddBot(int index, int16_t mmr = 0) {
        BotMechController* bot = bots->InitializeBot(record, index, mmr);
        EXPECT_NE(bot, nullptr);
        return *bot;
    }
    // A human's mech as the bots see it: a served mech of the match with life.
    mech::PlayerMechController& AddHuman(const engine::Vector3& at, int16_t team = 0) {
        engine::GameObject* object =
            World().Instantiate(mech::PlayerMechController::kTemplateId, at, engine::kQuaternionIdentity);
        EXPECT_NE(object, nullptr);
        auto* hub = object->GetComponent<mech::PlayerMechController>();
        hub->MatchId = record.MatchId;
        hub->Stats->PlayerTeam.Set(team);
        // A maximum of 1000 makes shares easy to read: life 300 is 30 %.
        hub->Stats->MaxLife.Set(1000);
        hub->Stats->Life.Set(1000);
        match.Humans.emplace_back(hub);
        return *hub;
    }
    // A bare object with a position, not a real booster item: bots can walk to it, but it is not
    // taken on contact.
    engine::Transform& AddItem(const engine::Vector3& at) {
        auto& item = World().CreateGameObject("BoosterItem");
        item.GetTransform().SetPosition(at);
        match.Items.emplace_back(&item.GetTransform());
        return item.GetTransform();
    }
    // Life is stored in the list entry and not on the object, so a test breaks a box by changing
    // BoxList. The net id is what a weapon should be asked to hit.
    engine::Transform& AddBox(const engine::Vector3& at, int16_t life = 100, uint32_t netId = 700) {
        auto& box = World().CreateGameObject("Box");
        box.GetTransform().SetPosition(at);
        match.BoxList.push_back(
            BotBox{engine::Ref<engine::Transform>(&box.GetTransform()), life, 100, netId});
        return box.GetTransform();
    }
    static void Place(BotMechController& bot, const engine::Vector3& at) {
        bot.GetTransform().SetPosition(at);
    }
    static mech::PlayerMechController& Hub(BotMechController& bot) { return *bot.PlayerMechController; }
    static RecordingWeapons& Weapons(BotMechController& bot) { return *bot.GetComponent<RecordingWeapons>(); }
    // Rounds to whole steps of 0.02 s. Adding 0.5 keeps a quotient just below a whole number from
    // losing a step: 0.3 s gives 15 steps.
    void Run(double seconds) { rig.Step(static_cast<int>(seconds / 0.02 + 0.5)); }

    // The network comes before the rig because the rig's server is created from it in the
    // constructor.
    net::MemoryNetwork network;
    WeaponRig rig;
    lobby::MirrorLobby::Match record;
    ScriptedMatch match;
    BotsController* bots = nullptr;
};

}  // namespace arena::test
