/*
 * Creates tokens, moves them into mechs' counts and back out, and tests for the end of a match.
 * The spawner's timer and a mech's drop both build tokens through CreateQuorlToken. A token's
 * trigger handlers feed TakenBy, which raises the mech's count through AddQuorl, and the new total
 * goes to the owner as a remote call. Counting, dropping and the timed removal are gated by
 * Decides(), true on a server and in a world that is neither server nor client. QuorlRules holds
 * no link to the counters: its caller passes in the counts and the match time.
 */
#include "arena/quorl.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "arena/booster_item.h"
#include "arena/pick_up.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace arena {

engine::GameObject* CreateQuorlToken(engine::World& world, const std::string& templateId,
                                     const engine::Vector3& position, const engine::Quaternion& rotation,
                                     const std::optional<net::Guid>& matchKey, engine::Transform* parent,
                                     net::NetworkServer* server) {
    engine::GameObject* token = world.Instantiate(templateId, position, rotation, parent);
    if (!token)
        return nullptr;
    if (auto* item = token->GetComponent<QuorlItem>())
        item->MatchKey = matchKey;
    auto* identity = token->GetComponent<net::NetworkIdentity>();
    if (identity)
        identity->SetMatchKey(matchKey);
    // Both match keys are set by now, so the token already belongs to its match when the server
    // gets it. A template without a network identity stays local even when a server is given.
    if (server && identity)
        server->Spawn(*token);
    return token;
}

// ---------------------------------------------------------------- the count

void QuorlController::Awake() {
    if (!PlayerMechController)
        PlayerMechController = GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
}

void QuorlController::AddQuorl(uint16_t count) {
    if (!Decides())
        return;
    // The sum is taken in 32 bits because 16 would wrap: 65530 + 10 gives 65540, which is cut to
    // 65535 instead of becoming 4.
    const uint32_t total = std::min<uint32_t>(uint32_t{Quorl} + count, std::numeric_limits<uint16_t>::max());
    Quorl = static_cast<uint16_t>(total);
    if (IsServer() && IsOwned())
        TargetUpdateQuorlCount(Quorl);
}

// CountEffects rises with each message, the 0 sent at death included, so it counts updates and not
// tokens.
void QuorlController::HandleTargetUpdateQuorlCount(uint16_t total) {
    ShownCount = total;
    ++CountEffects;
}

// Leaves Quorl as it is; a caller that wants the count to fall must lower it itself, as
// DropCarriedQuorl does.
void QuorlController::DropQuorl() {
    if (!Decides())
        return;
    // Without a mech controller the token appears at this object's own pose and carries no match
    // key.
    const engine::GameObject& mech =
        PlayerMechController ? PlayerMechController->GetGameObject() : GetGameObject();
    const engine::Transform& at = mech.GetTransform();
    // Under the match object, so the tokens leave with the match.
    CreateQuorlToken(World(), QuorlPrefab, at.Position(), at.Rotation(),
                     PlayerMechController ? PlayerMechController->MatchKey() : std::nullopt,
                     MatchObjectFor(mech), Identity() ? Identity()->Server() : nullptr);
}

// Called from the death itself: a dead mech is hidden at once, so nothing of
// it runs afterwards to notice.
void QuorlController::DropCarriedQuorl() {
    // Nothing in this class sets _dropped back, so the drop happens once in the component's life,
    // not once per death.
    if (!Decides() || _dropped)
        return;
    _dropped = true;
    // The count is copied before it is cleared, as the loop still needs it. A mech carrying 3
    // leaves three tokens at one pose, and its owner gets a single message with 0.
    const uint16_t carried = Quorl;
    Quorl = 0;
    for (uint16_t i = 0; i < carried; ++i)
        DropQuorl();
    if (carried > 0 && IsServer() && IsOwned())
        TargetUpdateQuorlCount(0);
}

// ---------------------------------------------------------------- a token

void QuorlItem::Start() {
    // The activation runs on clients too, while the removal is scheduled only where the token is
    // decided: 0.1 + 15 = 15.1 s after the start.
    Invoke([this] { Active = true; }, kActivateDelay);
    if (Decides())
        DestroyQuorl(kActivateDelay + kLifetime);
}

void QuorlItem::DestroyQuorl(double delaySeconds) {
    // Destroying the object takes it off the network too.
    World().Destroy(&GetGameObject(), delaySeconds);
}

void QuorlItem::OnTriggerEnter(engine::Collider& other) {
    TakenBy(other);
}

// A mech already standing on the token when it becomes takeable takes it too.
void QuorlItem::OnTriggerStay(engine::Collider& other) {
    TakenBy(other);
}

void QuorlItem::TakenBy(engine::Collider& other) {
    mech::PlayerMechController* mech = TouchingMech(other, Active, Decides(), Target, OutTriggers);
    if (!mech)
        return;
    auto* quorl = mech->GetGameObject().GetComponentInChildren<QuorlController>(true);
    // Two empty keys compare equal, so tokens can also be taken in a world without matches. A mech
    // refused here leaves Active set, and the token stays open to others.
    if (!quorl || mech->MatchKey() != MatchKey)
        return;
    // The object stays for another 1.5 s and its trigger can go on reporting contacts, so it must
    // stop being takeable before that wait begins.
    Active = false;
    quorl->AddQuorl(1);
    DestroyQuorl(kGoneAfterTaken);
}

// Each frame leaves nine tenths of the distance, so after 10 frames about 35% remains. The token
// closes in without quite arriving, and its removal ends the glide.
void QuorlItem::LateUpdate() {
    engine::Transform* target = Target.Get();
    if (!target)
        return;
    engine::Vector3 here = GetTransform().Position();
    // A fixed share of the way each frame, whatever the frame's length.
    GetTransform().SetPosition(here + (target->Position() - here) * kGlideFraction);
}

void QuorlRotation::Update() {
    const float dt = World().DeltaTime();
    engine::Transform& t = GetTransform();
    // The step is multiplied on the right, so it turns the token about its own axes. At 90 degrees
    // per second a frame of 0.02 s adds 1.8 degrees.
    t.SetRotation(t.Rotation() * engine::Euler(XSpeed * dt, YSpeed * dt, ZSpeed * dt));
}

// ---------------------------------------------------------------- placing

void QuorlSpawner::Begin() {
    // Cancelling first makes a second Begin restart the timer instead of running two side by side.
    CancelInvoke();
    InvokeRepeating([this] { PlaceTokens(); }, FirstDelay, Interval);
}

void QuorlSpawner::PlaceTokens() {
    // Slot i belongs to point i. Resizing keeps the tokens already tracked and gives new points
    // empty slots, but reordering Points during a match would pair tokens with the wrong places.
    _tokens.resize(Points.size());
    for (size_t i = 0; i < Points.size(); ++i) {
        engine::Transform* point = Points[i].Get();
        if (!point || _tokens[i].Get())
            continue;
        engine::GameObject* token = CreateQuorlToken(World(), TokenTemplate, point->Position(),
                                                     point->Rotation(), MatchKey, &GetTransform(), Server);
        // A failed build stores null, so the point counts as free and is tried again at the next
        // interval.
        _tokens[i] = engine::Ref<engine::GameObject>(token);
    }
}

int QuorlSpawner::LiveTokens() const {
    return static_cast<int>(std::count_if(_tokens.begin(), _tokens.end(),
                                          [](const auto& t) { return t.Get() && !t.Get()->IsDestroyed(); }));
}

// ---------------------------------------------------------------- winning

bool QuorlRules::SingleEnds(const std::vector<uint16_t>& counts, float matchTime) const {
    if (matchTime >= TimeLimit)
        return true;
    // With no counts this is false, and only the time limit can end the match.
    return std::any_of(counts.begin(), counts.end(), [&](uint16_t c) { return c >= TargetCount; });
}

std::optional<uint16_t> QuorlRules::TeamWinner(uint32_t team0, uint32_t team1, float matchTime) const {
    const bool zeroReached = team0 >= TeamTargetCount;
    const bool oneReached = team1 >= TeamTargetCount;
    // Reaching the target only ends the match; the comparison names the winner. 21 against 20
    // gives team 0, while 20 against 20 gives team 1.
    if (zeroReached || oneReached || matchTime >= TimeLimit)
        return team0 > team1 ? uint16_t{0} : uint16_t{1};
    return std::nullopt;
}

// ---------------------------------------------------------------- templates

void RegisterQuorlComponents() {
    using Fields = nlohmann::ordered_json;
    using engine::ComponentFactory;
    using engine::GameObject;
    auto none = [](const Fields&) {};
    ComponentFactory::Register(
        "QuorlController", [](GameObject& object, const Fields&) { object.AddComponent<QuorlController>(); },
        none);
    ComponentFactory::Register(
        "QuorlItem", [](GameObject& object, const Fields&) { object.AddComponent<QuorlItem>(); }, none);
    // Shared by both callbacks below: with a null rotation it still reads the three fields within
    // their ranges but stores nothing, so fields can be gone through without building a component.
    auto speeds = [](QuorlRotation* rotation, const Fields& fields) {
        const float x = engine::FieldFloatInRange(fields, "xSpeed", 0.0f, -3600.0f, 3600.0f);
        const float y = engine::FieldFloatInRange(fields, "ySpeed", 90.0f, -3600.0f, 3600.0f);
        const float z = engine::FieldFloatInRange(fields, "zSpeed", 0.0f, -3600.0f, 3600.0f);
        if (rotation) {
            rotation->XSpeed = x;
            rotation->YSpeed = y;
            rotation->ZSpeed = z;
        }
    };
    ComponentFactory::Register(
        "QuorlRotation",
        [speeds](GameObject& object, const Fields& fields) {
            speeds(&object.AddComponent<QuorlRotation>(), fields);
        },
        [speeds](const Fields& fields) { speeds(nullptr, fields); });
}

}  // namespace arena
