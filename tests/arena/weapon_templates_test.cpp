// Projectile, area, tornado and effect templates are checked when loaded: a
// bad one is refused naming its file and field; the shipped ones load clean.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "arena/weapon_components.h"
#include "engine/scene/template_registry.h"
#include "tests/arena/weapon_rig.h"
#include "tests/config/config_test_support.h"

namespace arena {
namespace {

using ::testing::HasSubstr;

// The shared registry keeps what LoadFolder reported, so the first check covers the whole shipped
// folder. CheckWeaponTemplates then looks at the names the templates and the catalogue use. The
// failure messages are only evaluated when an expectation fails, so front() is not reached on an
// empty list.
TEST(WeaponTemplatesTest, TheShippedTemplatesLoadAndNameWhatExists) {
    engine::TemplateRegistry& shipped = test::WeaponTemplates();
    EXPECT_TRUE(shipped.Errors().empty()) << shipped.Errors().front();
    EXPECT_TRUE(shipped.Has("projectiles/tornado"));
    std::vector<std::string> problems = CheckWeaponTemplates(shipped, *mech::test::ShippedCatalogue());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Wraps one component's JSON in a whole template. NetworkIdentity comes first, so the component
// under test is root.components[1], the index the expected errors spell out. The child "Left"
// gives LaunchTransforms a name to point at.
std::string Template(const std::string& component) {
    return R"({"root": {"name": "x", "components": [{"type": "NetworkIdentity"}, )" + component +
           R"(], "children": [{"name": "Left"}]}})";
}

// Each case gives one component with one fault and expects exactly one error. The
// WeaponTemplates() call is made for its side effect: its static initialiser registers the
// component types that a new registry needs to read these files.
TEST(WeaponTemplatesTest, ABadTemplateIsRefusedNamingItsFileAndField) {
    test::WeaponTemplates();  // the component types
    struct Case {
        const char* Component;
        const char* Field;
        const char* Problem;
    };
    // NormalBullet leaves ProjectileSpeed out and still fails, so an absent speed is held to the
    // same rule as a written 0. The MoveObject case has an empty Problem, which matches any text:
    // there only the path counts, with [1] pointing at the second vector.
    const Case cases[] = {
        {R"({"type": "AreaDamage", "NumberOfTicks": 0})", "NumberOfTicks", "must lie in 1.."},
        {R"({"type": "DamageOverTime", "TimeBetweenTicks": 0})", "TimeBetweenTicks", "greater than 0"},
        {R"({"type": "NormalBullet"})", "ProjectileSpeed", "greater than 0"},
        {R"({"type": "ParabolBullet", "ProjectileSpeed": 0})", "ProjectileSpeed", "greater than 0"},
        {R"({"type": "TornadoAttack", "ProjectileSpeed": -2})", "ProjectileSpeed", "must lie in 0"},
        {R"({"type": "RacemeBullet", "Bullet": "projectiles/pellet", "LaunchTransforms": []})", "LaunchTransforms",
         "at least 1"},
        {R"({"type": "RacemeBullet", "LaunchTransforms": ["Left"]})", "Bullet", "must name"},
        {R"({"type": "MeleeDamage", "DamageType": "ICE"})", "DamageType", "unknown value"},
        {R"({"type": "MeleeDamage", "HitEffect": 3})", "HitEffect", "must be a string"},
        {R"({"type": "MeleeDamage", "DamagePowr": 5})", "DamagePowr", "unknown field"},
        {R"({"type": "AreaDamage", "DamageRadius": 0})", "DamageRadius", "greater than 0"},
        {R"({"type": "AreaDamage", "PlayerRayCasterLayer": -1})", "PlayerRayCasterLayer", "layer mask"},
        {R"({"type": "DestroyByTime", "TimeToDestroy": 0})", "TimeToDestroy", "greater than 0"},
        {R"({"type": "Rotate", "Way": "Sideways"})", "Way", "unknown value"},
        {R"({"type": "MoveObject", "MovementDirection": [[1, 0, 0], [0, "up", 0]]})", "MovementDirection[1]", ""},
    };
    config::testing::TempFolder folder;
    for (const Case& c : cases) {
        // A new registry for each case keeps the error count at one; the file itself is
        // overwritten under the same name.
        engine::TemplateRegistry registry;
        folder.Write("bad.json", Template(c.Component));
        EXPECT_FALSE(registry.LoadFile(folder.Path() / "bad.json", "projectiles/bad")) << c.Component;
        ASSERT_EQ(registry.Errors().size(), 1u) << c.Component;
        const std::string& error = registry.Errors().front();
        // For the first case this asks for "bad.json: root.components[1].NumberOfTicks: ", so the
        // whole path to the field is checked, not just its name.
        EXPECT_THAT(error, HasSubstr("bad.json: root.components[1]." + std::string(c.Field) + ": ")) << error;
        EXPECT_THAT(error, HasSubstr(c.Problem)) << error;
        EXPECT_FALSE(registry.Has("projectiles/bad"));
    }
}

// Loading a file does not resolve the template names inside it: both LoadFile calls succeed though
// their targets are absent. The names are looked up afterwards by CheckWeaponTemplates, which
// needs the filled registry.
TEST(WeaponTemplatesTest, TemplatesNamingTemplatesThatDoNotExistAreReported) {
    test::WeaponTemplates();
    config::testing::TempFolder folder;
    folder.Write("volley.json", Template(R"({"type": "RacemeBullet", "Bullet": "projectiles/none",
                                            "LaunchTransforms": ["Left"]})"));
    folder.Write("shell.json", Template(R"({"type": "ParabolBullet", "ProjectileSpeed": 5,
                                           "BulletImpact": "projectiles/impacts/none"})"));
    engine::TemplateRegistry registry;
    ASSERT_TRUE(registry.LoadFile(folder.Path() / "volley.json", "projectiles/volley"));
    ASSERT_TRUE(registry.LoadFile(folder.Path() / "shell.json", "projectiles/shell"));
    std::vector<std::string> problems = CheckWeaponTemplates(registry, *mech::test::ShippedCatalogue());
    // Problems start with the name given to LoadFile, not the file name. Contains is used because
    // the catalogue adds problems of its own to the same list.
    EXPECT_THAT(problems, ::testing::Contains(HasSubstr("projectiles/volley: Bullet: names no template")));
    EXPECT_THAT(problems, ::testing::Contains(HasSubstr("projectiles/shell: BulletImpact: names no template")));
    // Every weapon of the catalogue names a template this registry lacks.
    EXPECT_THAT(problems, ::testing::Contains(HasSubstr("right_arms.json: ")));
}

}  // namespace
}  // namespace arena
