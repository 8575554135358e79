/*
 * Checks loading and unloading scenes through the manager that belongs to a world. A scene is
 * registered as a list of steps, loads are queued, and frames then run the steps one at a time
 * while a handle reports state and progress. The fixture registers two small scenes, and the tests
 * look objects up by name to see what was built or removed. Replacing, adding, failing and loading
 * from inside a step are each covered.
 */
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace {

using engine::LoadSceneMode;
using engine::SceneLoadState;

class SceneLoadingTest : public ::testing::Test {
protected:
    // The manager is fetched from the world, so the members must be declared in the order clock,
    // world, scenes.
    SceneLoadingTest() : world(clock, 1), scenes(engine::SceneManager::Of(world)) {
        // "A": three steps, one object each; "B": one step with a parent and a child.
        engine::SceneDefinition a;
        // Each step captures i by value, because it runs long after this loop has ended.
        for (int i = 0; i < 3; ++i)
            a.Steps.push_back([i](engine::World& w) { w.CreateGameObject("a" + std::to_string(i)); });
        scenes.Register("A", std::move(a));
        engine::SceneDefinition b;
        b.Steps.push_back([](engine::World& w) {
            auto& root = w.CreateGameObject("b");
            w.CreateGameObject("b-child", &root.GetTransform());
        });
        scenes.Register("B", std::move(b));
    }

    void Frames(int n) {
        // 0.02 s is one fixed-length frame, so n calls run n frames and move the clock along with
        // them.
        for (int i = 0; i < n; ++i) world.RunFor(0.02);
    }
    bool Exists(const char* name) const { return world.FindGameObject(name) != nullptr; }

    engine::ManualClock clock;
    engine::World world;
    engine::SceneManager& scenes;
};

TEST_F(SceneLoadingTest, LoadsAStepPerFrameWithAPollableState) {
    engine::SceneLoadHandle load = scenes.LoadScene("A");
    // LoadScene only queues the work; no step runs until the next frame.
    EXPECT_EQ(load->State(), SceneLoadState::Queued);
    EXPECT_FLOAT_EQ(load->Progress(), 0.0f);
    Frames(1);
    EXPECT_EQ(load->State(), SceneLoadState::Loading);
    // One of three steps is done, so progress reads 1/3.
    EXPECT_NEAR(load->Progress(), 1.0f / 3.0f, 1e-6f);
    EXPECT_TRUE(Exists("a0"));
    EXPECT_FALSE(Exists("a1"));
    Frames(2);
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(load->State(), SceneLoadState::Done);
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_TRUE(Exists("a2"));
    EXPECT_EQ(scenes.ActiveScene(), "A");
    EXPECT_EQ(&engine::SceneManager::Of(world), &scenes);
}

TEST_F(SceneLoadingTest, SingleReplacesEverythingButTheSurvivors) {
    scenes.LoadScene("A");
    Frames(3);
    world.CreateGameObject("loose");
    auto& kept = world.CreateGameObject("kept");
    auto& holder = world.CreateGameObject("holder");
    auto& keptChild = world.CreateGameObject("kept-child", &holder.GetTransform());
    scenes.DontDestroyOnLoad(kept);
    // Takes the child out from under holder. If it stayed there, it would be destroyed together
    // with holder when B replaces everything.
    scenes.DontDestroyOnLoad(keptChild);
    EXPECT_EQ(keptChild.GetTransform().Parent(), nullptr);  // survivors are roots

    // The default mode replaces what is there, including objects such as loose that were created
    // outside any scene.
    engine::SceneLoadHandle load = scenes.LoadScene("B");
    Frames(2);
    EXPECT_TRUE(load->IsDone());
    for (const char* gone : {"a0", "a1", "a2", "loose", "holder"}) EXPECT_FALSE(Exists(gone)) << gone;
    for (const char* stays : {"kept", "kept-child", "b", "b-child"}) EXPECT_TRUE(Exists(stays)) << stays;
    EXPECT_EQ(scenes.LoadedScenes(), std::vector<std::string>{"B"});
}

TEST_F(SceneLoadingTest, AdditiveKeepsTheOthersAndUnloadsOnlyItsOwn) {
    scenes.LoadScene("A");
    scenes.LoadScene("B", LoadSceneMode::Additive);
    // A needs three steps and B one, so five frames are enough for both.
    Frames(5);
    EXPECT_TRUE(scenes.IsLoaded("A"));
    EXPECT_TRUE(scenes.IsLoaded("B"));
    EXPECT_EQ(scenes.ActiveScene(), "B");
    // The active scene falls back to A, which is still open. The objects of B go in the frame that
    // follows, and a second unload finds nothing and returns false.
    EXPECT_TRUE(scenes.UnloadScene("B"));
    Frames(1);
    EXPECT_FALSE(Exists("b"));
    EXPECT_FALSE(Exists("b-child"));
    EXPECT_TRUE(Exists("a0"));
    EXPECT_EQ(scenes.ActiveScene(), "A");
    EXPECT_FALSE(scenes.UnloadScene("B"));
    // Loading an open scene additively again starts it afresh, not twice.
    scenes.LoadScene("A", LoadSceneMode::Additive);
    Frames(4);
    int copies = 0;
    // Destroyed objects may still be counted until their memory is released, so the loop leaves
    // them out and counts living copies only.
    for (size_t i = 0; i < world.ObjectCount(); ++i)
        copies += world.ObjectAt(i).Name() == "a0" && !world.ObjectAt(i).IsDestroyed();
    EXPECT_EQ(copies, 1);
}

TEST_F(SceneLoadingTest, FailuresAreReportedAndLaterLoadsStillRun) {
    engine::SceneLoadHandle unknown = scenes.LoadScene("Nowhere");
    // An unregistered name fails within the call itself, without waiting for a frame.
    EXPECT_EQ(unknown->State(), SceneLoadState::Failed);
    EXPECT_FALSE(unknown->Error().empty());

    engine::SceneDefinition broken;
    broken.Steps.push_back([](engine::World& w) { w.CreateGameObject("half"); });
    // Throws after the first step has already built an object, so the manager has a partly built
    // scene to clear away.
    broken.Steps.push_back([](engine::World&) { throw std::runtime_error("bad content"); });
    scenes.Register("Broken", std::move(broken));
    engine::SceneLoadHandle failing = scenes.LoadScene("Broken", LoadSceneMode::Additive);
    engine::SceneLoadHandle after = scenes.LoadScene("B", LoadSceneMode::Additive);
    // Two steps of the failing load and one of B fit into four frames. The failure must not block
    // the load queued behind it.
    Frames(4);
    EXPECT_EQ(failing->State(), SceneLoadState::Failed);
    EXPECT_FALSE(scenes.IsLoaded("Broken"));
    EXPECT_FALSE(Exists("half"));  // what it built went with it
    EXPECT_EQ(after->State(), SceneLoadState::Done);
}

TEST_F(SceneLoadingTest, AStepMayQueueTheNextLoad) {
    engine::SceneDefinition chain;
    engine::SceneLoadHandle next;
    // Queues a load while the manager is in the middle of running this one. Additive mode matters,
    // since a replacing load would remove Chain again.
    chain.Steps.push_back([&](engine::World&) { next = scenes.LoadScene("B", LoadSceneMode::Additive); });
    scenes.Register("Chain", std::move(chain));
    scenes.LoadScene("Chain");
    Frames(3);
    // Stops the test if the step never ran, because the handle would still be null and the next
    // line uses it.
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsDone());
    EXPECT_TRUE(scenes.IsLoaded("Chain"));
    EXPECT_TRUE(scenes.IsLoaded("B"));
}

}  // namespace
