/*
 * Checks when components receive their callbacks as they are added, enabled, disabled, moved in
 * the hierarchy or made to throw. Awake and OnEnable run at once on an active object, while Start
 * waits for the next start pass and comes before the first fixed step or Update. Recorders write
 * each call into the fixture's journal, and hooks let a test add components or throw from inside a
 * callback. The closing tests cover component lookups, searches by tag and the limits on layers,
 * which follow the same rules on active objects.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "tests/engine/scene/recorder.h"

namespace engine {
namespace {

using test::Recorder;
using test::WithoutFrames;
using Journal = std::vector<std::string>;

using Lifecycle = test::WorldFixture;

// Step moves the clock by one fixed step, so each frame has exactly one FixedUpdate. Start appears
// in the first frame alone.
TEST_F(Lifecycle, AwakeAndOnEnableOnAddThenStartBeforeFirstFrameCallbacks) {
    GameObject& o = world.CreateGameObject("o");
    o.AddComponent<Recorder>(journal, "a");
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
    Step();
    Step();
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                "a.LateUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Writes only its LateUpdate: the world learns it needs no other pass.
struct LateOnly : Component {
    explicit LateOnly(Journal& j) : J(j) {}
    Journal& J;
    void LateUpdate() override { J.push_back("late.LateUpdate"); }
};

// The per-frame passes run by object in creation order and then by the order
// the components were added, however late they join, and each component is
// kept for exactly the passes its type uses.
TEST_F(Lifecycle, FramePassesRunInObjectOrderWhateverOrderComponentsJoinIn) {
    GameObject& first = world.CreateGameObject("first");
    GameObject& second = world.CreateGameObject("second");
    first.AddComponent<Recorder>(journal, "a");
    second.AddComponent<Recorder>(journal, "b");
    // Runs a frame before the others join, so the pass order already exists and must take late and
    // c in between a and b.
    Step();
    first.AddComponent<LateOnly>(journal);
    first.AddComponent<Recorder>(journal, "c");
    // Lets the newcomers get their Start, so the two frames compared below hold nothing but
    // per-frame callbacks.
    Step();
    journal.clear();
    Step();
    Step();
    const Journal frame{"a.FixedUpdate", "c.FixedUpdate", "b.FixedUpdate", "a.Update", "c.Update",
                        "b.Update",      "a.LateUpdate",  "late.LateUpdate", "c.LateUpdate", "b.LateUpdate"};
    Journal twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(journal, twice);

    // Disabled and enabled again, or after a neighbour went, a component keeps its place.
    first.GetComponent<LateOnly>()->SetEnabled(false);
    // Two Recorders sit on this object; the lookup gives the one added first, so a is destroyed
    // and c stays.
    world.Destroy(first.GetComponent<Recorder>());
    Step();
    // late was added before c, and it must return to that place instead of joining at the end of
    // the pass.
    first.GetComponent<LateOnly>()->SetEnabled(true);
    journal.clear();
    Step();
    EXPECT_EQ(journal, (Journal{"c.FixedUpdate", "b.FixedUpdate", "c.Update", "b.Update", "late.LateUpdate",
                                "c.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, ActivationRunsAwakeThenOnEnablePerComponentParentsFirstAndOnlyOnce) {
    GameObject& parent = world.CreateGameObject("parent");
    GameObject& child = world.CreateGameObject("child", &parent.GetTransform());
    // Deactivated before the components are added, which holds back their Awake. The child's own
    // flag stays true; it is inactive only through its parent.
    parent.SetActive(false);
    parent.AddComponent<Recorder>(journal, "p1");
    parent.AddComponent<Recorder>(journal, "p2");
    child.AddComponent<Recorder>(journal, "c");
    Step();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    // Each component gets Awake and OnEnable as a pair before the next one is touched, so p2 has
    // not awoken yet when p1.OnEnable runs.
    parent.SetActive(true);
    EXPECT_EQ(journal,
              (Journal{"p1.Awake", "p1.OnEnable", "p2.Awake", "p2.OnEnable", "c.Awake", "c.OnEnable"}));
    journal.clear();
    // Switched off before any frame has run, so the three components are awake but still owe their
    // Start.
    parent.SetActive(false);
    EXPECT_EQ(journal, (Journal{"p1.OnDisable", "p2.OnDisable", "c.OnDisable"}));
    journal.clear();
    Step();  // nothing runs while inactive, not even the pending Start
    EXPECT_TRUE(journal.empty());
    // The second activation repeats OnEnable but not Awake, and the Start calls still owed come in
    // the next frame.
    parent.SetActive(true);
    Step();
    EXPECT_EQ(WithoutFrames(journal),
              (Journal{"p1.OnEnable", "p2.OnEnable", "c.OnEnable", "p1.Start", "p2.Start", "c.Start"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButWaitsForEnableBeforeStart) {
    GameObject& o = world.CreateGameObject("o");
    auto& r = o.AddComponent<Recorder>(journal, "a");
    // Adding the component has already run Awake and OnEnable, so disabling it calls OnDisable at
    // once. Start remains owed until it is enabled again.
    r.SetEnabled(false);
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    journal.clear();
    Step();
    EXPECT_TRUE(journal.empty());
    r.SetEnabled(true);
    Step();
    EXPECT_EQ(journal, (Journal{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentsAndObjectsAddedDuringUpdateStartNextFrameBeforeTheirFirstUpdate) {
    GameObject& o = world.CreateGameObject("o");
    auto& spawner = o.AddComponent<Recorder>(journal, "s");
    Step();
    journal.clear();
    bool spawned = false;
    spawner.OnUpdateHook = [&] {
        // Spawns on the first call only; otherwise the second frame would add more components and
        // the expected list would not hold.
        if (spawned)
            return;
        spawned = true;
        o.AddComponent<Recorder>(journal, "late");
        world.CreateGameObject("fresh").AddComponent<Recorder>(journal, "fresh");
    };
    world.Frame();  // no time passes: no fixed step
    // The newcomers awake in the middle of the Update pass but get neither Update nor LateUpdate
    // in that frame, because their Start has not run.
    EXPECT_EQ(journal, (Journal{"s.Update", "late.Awake", "late.OnEnable", "fresh.Awake", "fresh.OnEnable",
                                "s.LateUpdate"}));
    journal.clear();
    world.Frame();
    // Both Starts come before any Update. late then runs ahead of fresh because it sits on the
    // older object.
    EXPECT_EQ(journal, (Journal{"late.Start", "fresh.Start", "s.Update", "late.Update", "fresh.Update",
                                "s.LateUpdate", "late.LateUpdate", "fresh.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentAddedInStartAlsoStartsBeforeUpdate) {
    GameObject& o = world.CreateGameObject("o");
    auto& first = o.AddComponent<Recorder>(journal, "a");
    // Adds b while the start pass is running. The pass must go on until no Start is owed, or b
    // would reach its first Update without one.
    first.OnStartHook = [&] { o.AddComponent<Recorder>(journal, "b"); };
    world.Frame();
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "b.Awake", "b.OnEnable", "b.Start",
                                "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, ThrowingCallbacksAreContainedAndTheComponentKeepsRunning) {
    LogCapture capture;
    GameObject& o = world.CreateGameObject("bot");
    auto& bad = o.AddComponent<Recorder>(journal, "bad");
    o.AddComponent<Recorder>(journal, "good");
    // The Recorder notes the callback before it calls the hook, so a throwing callback still shows
    // up in the journal.
    bad.OnStartHook = [] { throw std::runtime_error("no target"); };
    bad.OnUpdateHook = [] { throw std::logic_error("update failed"); };
    world.Frame();
    world.Frame();
    EXPECT_EQ(WithoutFrames(journal), (Journal{"bad.Awake", "bad.OnEnable", "good.Awake", "good.OnEnable",
                                               "bad.Start", "good.Start"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "good.Update"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "bad.Update"), 2);
    EXPECT_TRUE(capture.Contains("Exception in Start of engine::test::Recorder on 'bot': no target"));
    // One error from Start, which is not tried again, and one from Update in each of the two
    // frames: 1 + 2 = 3.
    EXPECT_EQ(capture.Count(LogLevel::Error), 3u);
}

TEST_F(Lifecycle, ReparentingUnderInactiveParentDeactivatesAndBack) {
    GameObject& hidden = world.CreateGameObject("hidden");
    hidden.SetActive(false);
    GameObject& o = world.CreateGameObject("o");
    o.AddComponent<Recorder>(journal, "a");
    journal.clear();
    // The object's own flag does not change; the new parent alone makes it inactive, and the
    // callback runs inside SetParent, without waiting for a frame.
    o.GetTransform().SetParent(&hidden.GetTransform());
    EXPECT_FALSE(o.ActiveInHierarchy());
    EXPECT_EQ(journal, (Journal{"a.OnDisable"}));
    // A null parent makes the object a root again, which restores it with OnEnable but no second
    // Awake.
    o.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(o.ActiveInHierarchy());
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnEnable"}));
}

// Armour derives from Health, so a search for Health must find both, while a search for Armour
// must pass over a plain Health.
struct Health : Component {};
struct Armour : Health {};
struct Marker : Component {};

TEST_F(Lifecycle, ComponentLookupsFollowHierarchyAndSkipInactiveObjects) {
    GameObject& root = world.CreateGameObject("root");
    GameObject& a = world.CreateGameObject("a", &root.GetTransform());
    GameObject& b = world.CreateGameObject("b", &root.GetTransform());
    GameObject& a1 = world.CreateGameObject("a1", &a.GetTransform());
    auto& rootHealth = root.AddComponent<Health>();
    auto& aArmour = a.AddComponent<Armour>();
    auto& bHealth = b.AddComponent<Health>();
    auto& a1Health = a1.AddComponent<Health>();
    a1.AddComponent<Marker>();

    EXPECT_EQ(a.GetComponent<Health>(), &aArmour);  // derived types match
    // The search begins at a1 itself, whose Health is not an Armour, and then climbs to a.
    EXPECT_EQ(a1.GetComponentInParent<Armour>(), &aArmour);
    EXPECT_EQ(a1.GetComponentInParent<Health>(), &a1Health);  // self first
    // The walk finishes a branch before it moves to the next sibling: root, a, a1, then b.
    EXPECT_EQ(root.GetComponentsInChildren<Health>(),
              (std::vector<Health*>{&rootHealth, &aArmour, &a1Health, &bHealth}));
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), a1.GetComponent<Marker>());
    EXPECT_EQ(root.GetComponent<Marker>(), nullptr);

    // Hides a and, through it, a1. Searches skip both unless the argument true asks for inactive
    // objects as well, and the climb from a1 then no longer sees the Armour.
    a.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Health>(), (std::vector<Health*>{&rootHealth, &bHealth}));
    EXPECT_EQ(root.GetComponentsInChildren<Health>(true).size(), 4u);
    EXPECT_EQ(a1.GetComponentInParent<Armour>(), nullptr);
    EXPECT_EQ(a1.GetComponentInParent<Armour>(true), &aArmour);
}

TEST_F(Lifecycle, FindByTagIsActiveOnlyInCreationOrder) {
    GameObject& p1 = world.CreateGameObject("p1");
    GameObject& wall = world.CreateGameObject("wall");
    GameObject& p2 = world.CreateGameObject("p2");
    // Lies under wall but is created after p2, so the results show creation order and not the
    // order of the hierarchy.
    GameObject& p3 = world.CreateGameObject("p3", &wall.GetTransform());
    GameObject& p4 = world.CreateGameObject("p4");
    for (GameObject* o : {&p1, &p2, &p3, &p4})
        o->SetTag("Player");
    wall.SetTag("Wall");
    p2.SetActive(false);
    EXPECT_EQ(world.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{&p1, &p3, &p4}));
    wall.SetActive(false);  // hides its child p3 too
    EXPECT_EQ(world.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{&p1, &p4}));
    world.Destroy(&p1);  // gone from searches at once
    EXPECT_EQ(world.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{&p4}));
    // The single search gives the first match in that same order; with p1 destroyed and p2 and p3
    // inactive, that is p4.
    EXPECT_EQ(world.FindGameObjectWithTag("Player"), &p4);
    EXPECT_TRUE(world.FindGameObjectsWithTag("Box").empty());
}

TEST_F(Lifecycle, LayerOutsideRangeIsRefused) {
    LogCapture capture;
    GameObject& o = world.CreateGameObject("o");
    o.SetLayer(31);
    // 31 is the highest layer accepted. 32 and -1 each log one error and leave the layer as it
    // was.
    o.SetLayer(32);
    o.SetLayer(-1);
    EXPECT_EQ(o.Layer(), 31);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace engine
