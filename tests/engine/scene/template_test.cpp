/*
 * Writes small JSON templates into a temporary folder, loads them through a TemplateRegistry, and
 * checks what World builds from them or which errors come out. The fixture registers the "Spinner"
 * type with ComponentFactory and hands its registry to the world, so LoadFolder and Instantiate
 * work on the same templates. A test calls Write first, then LoadFolder, then Instantiate by id;
 * the id is the path below the folder without ".json". Tests that expect messages create a
 * LogCapture ahead of the call they watch and look for substrings in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Probe for the moment Awake runs. It counts the spinners in its own subtree, itself included; the
// true argument brings in inactive children, so Beast with Arm and Hidden counts 3.
struct Spinner : Component {
    float Speed = 0.f;
    // Awake counts at least the component itself, so a value of 0 means that Awake has not run.
    size_t ChildrenSeenInAwake = 0;
    void Awake() override {
        ChildrenSeenInAwake = GetGameObject().GetComponentsInChildren<Spinner>(true).size();
    }
};

struct TemplateFixture : ::testing::Test {
    fs::path dir;
    // Members are initialised in declaration order, so the clock has to stand before the world
    // that is built from it.
    ManualClock clock;
    World world{clock, 1};
    TemplateRegistry registry;

    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture do not load each
        // other's files.
        dir = fs::temp_directory_path() /
              ("clanqor_templates_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that stopped before TearDown may have left files here; LoadFolder would pick them
        // up and change Ids() and Errors().
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The first callback builds the component during Instantiate, the second checks the fields
        // during LoadFolder. A missing "speed" becomes 1, not the member's own 0, which is how the
        // test below can expect 1 for "Arm".
        ComponentFactory::Register(
            "Spinner",
            [](GameObject& o, const nlohmann::ordered_json& f) {
                o.AddComponent<Spinner>().Speed = FieldFloat(f, "speed", 1.f);
            },
            [](const nlohmann::ordered_json& f) {
                if (FieldFloat(f, "speed", 1.f) < 0.f)
                    throw TemplateFieldError("speed", "must not be negative");
            });
        // The world gets a pointer to a registry that is still empty; templates loaded into it
        // later are found through the same pointer.
        world.SetTemplateRegistry(&registry);
    }
    void TearDown() override {
        // The registration is made on the factory class, not on a fixture member, so it does not
        // go away with the fixture.
        ComponentFactory::Unregister("Spinner");
        fs::remove_all(dir);
    }
    void Write(const std::string& relative, const std::string& text) {
        fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // LoadFolder reads it.
        std::ofstream(p) << text;
    }
};

using Templates = TemplateFixture;

TEST_F(Templates, BuildsTheWholeTreeBeforeAwakeAndPlacesIt) {
    // The rotation is given as x, y, z, w with w last: a yaw of 90 degrees. "Arm" leaves out its
    // speed to get the default, and "Hidden" is inactive so that its Awake is held back.
    Write("parts/body/beast_01.json", R"({"root": {
        "name": "Beast", "tag": "Player", "layer": 8,
        "position": [1, 2, 3], "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2],
        "components": [{"type": "Spinner", "speed": 4.5}],
        "children": [
            {"name": "Arm", "position": [0, 0, 1], "components": [{"type": "Spinner"}]},
            {"name": "Hidden", "active": false, "components": [{"type": "Spinner"}]}
        ]}})");
    ASSERT_TRUE(registry.LoadFolder(dir));
    EXPECT_TRUE(registry.Has("parts/body/beast_01"));

    GameObject* beast = world.Instantiate("parts/body/beast_01");
    ASSERT_NE(beast, nullptr);
    EXPECT_EQ(beast->Name(), "Beast");
    EXPECT_EQ(beast->Tag(), "Player");
    EXPECT_EQ(beast->Layer(), 8);
    EXPECT_EQ(beast->TemplateId(), "parts/body/beast_01");
    auto* spinner = beast->GetComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->Speed, 4.5f);
    EXPECT_EQ(spinner->ChildrenSeenInAwake, 3u);  // children existed when Awake ran
    Transform* arm = beast->GetTransform().Find("Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_NEAR(arm->Position().x, 1 + 2.f, 1e-4);  // yaw 90: local forward is world +X, scaled 2
    EXPECT_FLOAT_EQ(arm->GetGameObject().GetComponent<Spinner>()->Speed, 1.f);
    // Find reaches inactive children too.
    GameObject& hidden = beast->GetTransform().Find("Hidden")->GetGameObject();
    EXPECT_FALSE(hidden.ActiveInHierarchy());
    EXPECT_EQ(hidden.GetComponent<Spinner>()->ChildrenSeenInAwake, 0u);  // not awoken yet

    // The given position replaces the template's [1, 2, 3] and is in world space even with a
    // parent. Read as local to the beast, (5, 0, 0) would be doubled, turned to (0, 0, -10) and
    // end at x = 1 instead of 5.
    GameObject* placed = world.Instantiate("parts/body/beast_01", Vector3(5, 0, 0), kQuaternionIdentity,
                                           &beast->GetTransform());
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->GetTransform().Position().x, 5.f, 1e-4);
    EXPECT_EQ(placed->GetTransform().Parent(), &beast->GetTransform());
}

// All the broken files sit in one folder with one good file, so the test also shows that a bad
// file does not stop the others from loading.
TEST_F(Templates, LoadErrorsNameTheFileAndTheField) {
    struct Case {
        const char* File;
        const char* Text;
        // Has the form "file: path of the field: message", with array positions in the path, as in
        // root.children[0].components[0].speed.
        const char* Expected;
    };
    const Case cases[] = {
        {"syntax.json", "{\"root\": {", "syntax.json: (file): is not valid JSON"},
        {"noroot.json", "{}", "noroot.json: root: is missing"},
        {"extra.json", R"({"root": {"name": "x"}, "rooot": 1})", "extra.json: rooot: unknown field"},
        {"noname.json", R"({"root": {}})", "noname.json: root.name: is missing"},
        {"layer.json", R"({"root": {"name": "x", "layer": 32}})",
         "layer.json: root.layer: must be an integer in 0..31"},
        {"pos.json", R"({"root": {"name": "x", "position": [1, 2]}})",
         "pos.json: root.position: must be an array of 3"},
        {"rot.json", R"({"root": {"name": "x", "rotation": [0, 0, 0, 0]}})",
         "rot.json: root.rotation: must not be all zero"},
        {"type.json", R"({"root": {"name": "x", "components": [{"type": "Nope"}]}})",
         "type.json: root.components[0].type: unknown component type \"Nope\""},
        {"field.json",
         R"({"root": {"name": "x", "children": [{"name": "y", "components": [{"type": "Spinner", "speed": "fast"}]}]}})",
         "field.json: root.children[0].components[0].speed: must be a number"},
        {"check.json", R"({"root": {"name": "x", "components": [{"type": "Spinner", "speed": -1}]}})",
         "check.json: root.components[0].speed: must not be negative"},
        {"typo.json", R"({"root": {"name": "x", "chidren": []}})", "typo.json: root.chidren: unknown field"},
    };
    for (const auto& c : cases) {
        Write(c.File, c.Text);
    }
    Write("good.json", R"({"root": {"name": "fine"}})");
    LogCapture capture;
    EXPECT_FALSE(registry.LoadFolder(dir));
    EXPECT_EQ(registry.Ids(), std::vector<std::string>{"good"});  // the rest still loads
    // Each message has to arrive twice: in the registry's error list and in the log.
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& e : registry.Errors()) {
            found = found || e.find(c.Expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << "missing error: " << c.Expected;
        EXPECT_TRUE(capture.Contains(c.Expected)) << c.Expected;
    }
    EXPECT_FALSE(registry.Has("layer"));
}

// Builds 200 nested objects around a leaf, far past the 64 levels the message names. Each pass of
// the first loop opens an object and its children array, and the second loop closes both in
// reverse order.
TEST_F(Templates, ExcessiveNestingIsALoadErrorNotACrash) {
    std::string text = "{\"root\": ";
    for (int i = 0; i < 200; ++i)
        text += "{\"name\": \"n\", \"children\": [";
    text += "{\"name\": \"leaf\"}";
    for (int i = 0; i < 200; ++i)
        text += "]}";
    text += "}";
    Write("deep.json", text);
    LogCapture capture;
    EXPECT_FALSE(registry.LoadFolder(dir));
    // Only the start of the path is checked, because it goes on with one children[0] for each
    // further level.
    EXPECT_TRUE(capture.Contains("deep.json: root.children[0]"));
    EXPECT_TRUE(capture.Contains("is nested deeper than 64 levels"));
    EXPECT_FALSE(registry.Has("deep"));
}

TEST_F(Templates, UnknownIdAndMissingFolderAreReported) {
    LogCapture capture;
    EXPECT_EQ(world.Instantiate("nothing/here"), nullptr);
    EXPECT_TRUE(capture.Contains("Unknown template \"nothing/here\""));
    // SetUp creates dir but not this subfolder, so the path does not exist.
    EXPECT_FALSE(registry.LoadFolder(dir / "absent"));
    EXPECT_TRUE(capture.Contains("is not a readable folder"));
}

// "Fussy" is registered without a checking callback, so the count of 1.5 gets through LoadFolder
// and first fails in the builder. The Spinner listed after it must still be added.
TEST_F(Templates, BuilderErrorsAtInstantiateNameTheFieldAndKeepTheRest) {
    ComponentFactory::Register(
        "Fussy", [](GameObject&, const nlohmann::ordered_json& f) { (void)FieldInt(f, "count", 0); });
    Write("fussy.json",
          R"({"root": {"name": "x", "components": [{"type": "Fussy", "count": 1.5}, {"type": "Spinner"}]}})");
    ASSERT_TRUE(registry.LoadFolder(dir));
    LogCapture capture;
    GameObject* o = world.Instantiate("fussy");
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->GetComponent<Spinner>(), nullptr);
    EXPECT_TRUE(capture.Contains("fussy.json: root.components[0].count: must be an integer"));
    // TearDown unregisters only "Spinner", so the test removes its own type.
    ComponentFactory::Unregister("Fussy");
}

}  // namespace
}  // namespace engine
