/*
 * Checks how a world removes objects and components: a destroy request makes handles read as gone
 * at once, while callbacks, system notices and the release of memory wait for a pass at the end of
 * the frame. The tests build small hierarchies, attach Recorders that write into the fixture's
 * shared journal, and compare it with an expected order. Where the journal is cleared first, a
 * frame has already run, so Awake, OnEnable and Start are out of the way. Calling world.Frame()
 * without moving the clock keeps FixedUpdate out of the expected lists.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "tests/engine/scene/recorder.h"

namespace engine {
namespace {

using test::Recorder;
using test::WithoutFrames;
using Journal = std::vector<std::string>;

using Destroy = test::WorldFixture;

TEST_F(Destroy, HandlesReadGoneAtOnceCallbacksAndMemoryAtEndOfFrame) {
    GameObject& parent = world.CreateGameObject("parent");
    GameObject& child = world.CreateGameObject("child", &parent.GetTransform());
    auto& p = parent.AddComponent<Recorder>(journal, "p");
    child.AddComponent<Recorder>(journal, "c");
    // Created last, so both victims have already had their Update when the hook destroys the
    // parent. What they lose in this frame is LateUpdate.
    GameObject& killer = world.CreateGameObject("killer");
    auto& k = killer.AddComponent<Recorder>(journal, "k");
    // The hook destroys the parent alone; these four handles show that the request also reaches
    // its component, its child and the child's transform.
    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(child);
    Ref<Recorder> componentRef(&p);
    Ref<Transform> transformRef(child.GetTransform());
    Step();
    journal.clear();

    k.OnUpdateHook = [&] {
        world.Destroy(&parent);
        EXPECT_FALSE(parentRef.Valid());
        EXPECT_FALSE(childRef.Valid());
        EXPECT_EQ(componentRef.Get(), nullptr);
        EXPECT_EQ(transformRef.Get(), nullptr);
        EXPECT_EQ(world.ObjectCount(), 3u);  // memory stays until the destroy pass
        k.OnUpdateHook = nullptr;
    };
    world.Frame();
    // The destroyed objects skip the rest of the frame; disable callbacks run before destroy
    // callbacks, parents before children.
    EXPECT_EQ(journal, (Journal{"p.Update", "c.Update", "k.Update", "k.LateUpdate", "p.OnDisable",
                                "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 1u);
    EXPECT_FALSE(childRef.Valid());
}

// The killer is created first here, so its Update comes before the victim's turn. The victim must
// drop out of a pass that is already running, yet still get its disable and destroy callbacks.
TEST_F(Destroy, VictimLaterInTheFrameSkipsItsUpdate) {
    GameObject& killer = world.CreateGameObject("killer");
    auto& k = killer.AddComponent<Recorder>(journal, "k");
    GameObject& victim = world.CreateGameObject("victim");
    victim.AddComponent<Recorder>(journal, "v");
    Step();
    journal.clear();
    k.OnUpdateHook = [&] { world.Destroy(&victim); };
    world.Frame();
    EXPECT_EQ(journal, (Journal{"k.Update", "k.LateUpdate", "v.OnDisable", "v.OnDestroy"}));
}

TEST_F(Destroy, DelayedDestroyKeepsTheObjectUntilTheDelayHasPassed) {
    GameObject& o = world.CreateGameObject("shell");
    o.AddComponent<Recorder>(journal, "s");
    Ref<GameObject> ref(o);
    world.Destroy(&o, 0.1);
    int frames = 0;
    // The limit of 100 ends the loop if the object never goes, so a failure shows as a wrong count
    // and not as a hang.
    while (ref.Valid() && frames < 100) {
        Step(0.02);
        ++frames;
    }
    // Steps of 0.02 reach 0.1 on frame 5. That frame still calls Update, and only the pass at its
    // end makes the handle invalid.
    EXPECT_EQ(frames, 5);  // the frame at t = 0.1 is the last one
    EXPECT_NEAR(world.Time(), 0.1, 1e-9);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "s.Update"), 5);
    EXPECT_EQ(journal.back(), "s.OnDestroy");
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(Destroy, DestroyingOneComponentKeepsTheObject) {
    GameObject& o = world.CreateGameObject("o");
    auto& a = o.AddComponent<Recorder>(journal, "a");
    o.AddComponent<Recorder>(journal, "b");
    Ref<Recorder> aRef(&a);
    Step();
    journal.clear();
    // The request names a component, not its object, so b runs on in the same frame and the object
    // stays valid with one component left.
    world.Destroy(&a);
    EXPECT_FALSE(aRef.Valid());
    world.Frame();
    EXPECT_EQ(journal, (Journal{"b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(o.ComponentCount(), 1u);
    EXPECT_TRUE(Ref<GameObject>(o).Valid());
}

TEST_F(Destroy, CallbacksRunOnceAndOnlyForAwokenObjects) {
    GameObject& o = world.CreateGameObject("o");
    o.AddComponent<Recorder>(journal, "a");
    GameObject& sleeper = world.CreateGameObject("sleeper");
    // Must come before AddComponent: on an active object z would awake at once. Without an Awake
    // there is no OnDisable or OnDestroy to match it, though the object itself is still removed.
    sleeper.SetActive(false);
    sleeper.AddComponent<Recorder>(journal, "z");
    world.Destroy(&o);
    // Further requests for an object already marked, immediate or delayed, must add no second set
    // of callbacks.
    world.Destroy(&o);
    world.Destroy(&o, 1.0);
    world.Destroy(&sleeper);
    Step();
    // Moves past the 1.0 s delay of the third request, when the object is long gone, to show that
    // it has no late effect.
    Step(2.0);
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(Destroy, DestroyFromOnDestroyRunsInTheSamePass) {
    GameObject& a = world.CreateGameObject("a");
    GameObject& b = world.CreateGameObject("b");
    auto& ra = a.AddComponent<Recorder>(journal, "a");
    b.AddComponent<Recorder>(journal, "b");
    // Marks b while the destroy pass is already running. The pass has to pick up requests added
    // this way before it ends, or b would still be counted after the frame. b does get its Start,
    // being alive when the frame begins; a was destroyed before that and does not.
    ra.OnDestroyHook = [&] { world.Destroy(&b); };
    world.Destroy(&a);
    world.Frame();
    EXPECT_EQ(WithoutFrames(journal), (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "b.Start",
                                               "a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

// Keeps copies of the names, because the objects no longer exist when the test reads the list.
struct Watcher : WorldSystem {
    std::vector<std::string> Seen;
    void OnObjectDestroyed(GameObject& o) override { Seen.push_back(o.Name()); }
};

TEST_F(Destroy, SystemsHearOfEveryObjectInTheSubtree) {
    auto& watcher = world.AddSystem(std::make_unique<Watcher>());
    GameObject& root = world.CreateGameObject("root");
    // The inner call supplies the parent, so mid exists before leaf. The notices follow the same
    // order, ancestors first.
    world.CreateGameObject("leaf", &world.CreateGameObject("mid", &root.GetTransform()).GetTransform());
    world.CreateGameObject("other");
    world.Destroy(&root);
    world.Frame();
    EXPECT_EQ(watcher.Seen, (std::vector<std::string>{"root", "mid", "leaf"}));
    EXPECT_EQ(world.GetSystem<Watcher>(), &watcher);
}

TEST_F(Destroy, DestroyingAChildDetachesItFromTheLivingParent) {
    GameObject& root = world.CreateGameObject("root");
    GameObject& a = world.CreateGameObject("a", &root.GetTransform());
    GameObject& b = world.CreateGameObject("b", &root.GetTransform());
    world.Destroy(&a);
    world.Frame();
    // Fatal on failure, since the next line needs a child to look at. b had sibling index 1 and
    // moves up to 0 once a is gone.
    ASSERT_EQ(root.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(root.GetTransform().GetChild(0), &b.GetTransform());
    EXPECT_EQ(b.GetTransform().SiblingIndex(), 0);
}

TEST_F(Destroy, RefsConvertCompareAndOutliveTheirTarget) {
    GameObject& o = world.CreateGameObject("o");
    auto& r = o.AddComponent<Recorder>(journal, "r");
    Ref<Recorder> derived(&r);
    // A handle to a derived component converts to one for its base, and the two compare equal
    // while they refer to the same component.
    Ref<Component> base = derived;
    EXPECT_EQ(base.Get(), &r);
    EXPECT_TRUE(base == derived);
    EXPECT_FALSE(base == nullptr);
    Ref<GameObject> empty;
    EXPECT_TRUE(empty == nullptr);
    EXPECT_FALSE(empty.Valid());
    world.Destroy(&o);
    world.Frame();  // memory gone: the handles still answer, with nullptr
    EXPECT_TRUE(base == nullptr);
    EXPECT_EQ(derived.Get(), nullptr);
}

TEST_F(Destroy, ObjectsOfAnotherWorldAreRefused) {
    LogCapture capture;
    ManualClock otherClock;
    World other(otherClock, 2);
    GameObject& stranger = other.CreateGameObject("stranger");
    world.Destroy(&stranger);
    EXPECT_TRUE(Ref<GameObject>(stranger).Valid());
    EXPECT_TRUE(capture.Contains("belongs to another world"));
}

TEST_F(Destroy, WorldTeardownRunsDestroyCallbacks) {
    {
        // The inner scope ends this world without a single frame, hence no Start in the journal,
        // which belongs to the fixture and outlives it.
        ManualClock c;
        World w(c, 3);
        w.CreateGameObject("x").AddComponent<Recorder>(journal, "x");
    }
    EXPECT_EQ(journal, (Journal{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnDestroy"}));
}

}  // namespace
}  // namespace engine
