/*
 * Runs AppConfiguration on files written to a temporary folder and checks both the properties it
 * keeps and the exact lines it logs. A test writes application.config, adds the component to a
 * world and runs one frame, which starts it and makes it read the file. Reading stops at the first
 * faulty line and keeps what came before. Other tests cover the single instance, the typed getters
 * and the hiding of the API key. The last one reads the shipped sample without a world.
 */
#include "config/app_configuration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/ref.h"
#include "tests/config/config_test_support.h"

namespace config {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Distinctive text, so that finding it in a log line can only mean the key's value got there.
constexpr const char* apiKeyValue = "k3y-Th4t-mUst-n0t-l34k";

// The log capture is declared before the world and so outlives it: lines logged while the world is
// torn down are still caught. The folder outlives both.
class AppConfigurationTest : public ::testing::Test {
protected:
    // Starts a configuration over the given file content and returns it.
    AppConfiguration& StartWith(const std::string& content) {
        folder.Write("application.config", content);
        return StartHere();
    }
    // Starts on whatever the folder holds, which may be nothing. The file is read during the
    // frame, so it must be in place before this call. The world owns the returned component.
    AppConfiguration& StartHere() {
        AppConfiguration& configuration =
            world.World.CreateGameObject("Configuration").AddComponent<AppConfiguration>(folder.Path());
        world.StartComponents();
        return configuration;
    }

    testing::TempFolder folder;
    engine::LogCapture capture;
    testing::TestWorld world;
};

// The line ends are CRLF, and the values must come back without the carriage return. ElementsAre
// also demands that nothing else is logged.
TEST_F(AppConfigurationTest, LogsEveryPropertyInFileOrder) {
    AppConfiguration& config = StartWith("serverPort=7772\r\nslowPercent=0.5\r\n");
    EXPECT_EQ(AppConfiguration::Instance(), &config);
    EXPECT_EQ(config.GetProperty("serverPort"), "7772");
    EXPECT_THAT(capture.Lines(),
                ElementsAre("---Prop: serverPort Value:7772", "---Prop: slowPercent Value:0.5"));
}

// The well-formed fourth line is not read either. The fail line comes third, after the two
// property lines, and its spelling is pinned as it stands; the line number is reported as well.
TEST_F(AppConfigurationTest, ThirdLineWithoutEqualsKeepsTheFirstTwo) {
    AppConfiguration& config = StartWith("a=1\nb=2\nnot a property\nd=4\n");
    EXPECT_EQ(config.Properties().size(), 2u);
    EXPECT_EQ(config.GetProperty("d"), std::nullopt);
    ASSERT_GE(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[2], "=== FAIL READING CONFIG FILY ===");
    EXPECT_THAT(capture.Lines(), Contains(HasSubstr("line 3")));
}

// A repeat counts as a fault like a malformed line: it neither replaces the first value nor is
// skipped, so b is not reached.
TEST_F(AppConfigurationTest, RepeatedKeyStopsReadingAndKeepsTheFirstValue) {
    AppConfiguration& config = StartWith("a=1\na=2\nb=3\n");
    EXPECT_EQ(config.GetProperty("a"), "1");
    EXPECT_EQ(config.GetProperty("b"), std::nullopt);
    EXPECT_THAT(capture.Lines(), Contains("=== FAIL READING CONFIG FILY ==="));
}

// The instance is set even when reading fails, so other code finds a configuration without
// properties rather than none.
TEST_F(AppConfigurationTest, MissingFileGivesTheFailLineAndNoProperties) {
    AppConfiguration& config = StartHere();
    EXPECT_EQ(AppConfiguration::Instance(), &config);
    EXPECT_TRUE(config.Properties().empty());
    EXPECT_EQ(config.GetProperty("serverPort"), std::nullopt);
    EXPECT_THAT(capture.Lines(), Contains("=== FAIL READING CONFIG FILY ==="));
}

// Differs from a missing file: on Linux a folder can be opened for reading, and only the read
// itself fails.
TEST_F(AppConfigurationTest, FolderInPlaceOfTheFileIsUnreadable) {
    std::filesystem::create_directory(folder.Path() / "application.config");
    AppConfiguration& config = StartHere();
    EXPECT_TRUE(config.Properties().empty());
    EXPECT_THAT(capture.Lines(), Contains("=== FAIL READING CONFIG FILY ==="));
}

TEST_F(AppConfigurationTest, ApiKeyValueReachesNoLogLine) {
    // Every road that logs: the property line, a near-miss spelling of the
    // key, a repeat of it, and a value cut at a second "=".
    const std::string content = std::string("serverApiKey=") + apiKeyValue + "=tail\n" +
                                "serverPort=7772\n ServerApiKey =" + apiKeyValue + "\n" +
                                "serverApiKey=" + apiKeyValue + "\n";
    AppConfiguration& config = StartWith(content);
    EXPECT_EQ(config.GetProperty("serverApiKey"), apiKeyValue);
    // Contains compares whole lines, so the key's line must end after the name, with no value
    // part.
    EXPECT_THAT(capture.Lines(), Contains("---Prop: serverApiKey"));
    EXPECT_THAT(capture.Lines(), Contains("---Prop: serverPort Value:7772"));
    EXPECT_THAT(capture.Lines(), Contains("=== FAIL READING CONFIG FILY ==="));
    for (const std::string& line : capture.Lines()) {
        EXPECT_THAT(line, Not(HasSubstr(apiKeyValue)));
    }
}

// A key pasted on a line of its own has no "=" and is a faulty line, so the report may give its
// position but not its text.
TEST_F(AppConfigurationTest, FaultyLineTextIsNotLogged) {
    StartWith(std::string("serverPort=7772\n") + apiKeyValue + "\n");
    EXPECT_THAT(capture.Lines(), Contains("=== FAIL READING CONFIG FILY ==="));
    EXPECT_FALSE(capture.Contains(apiKeyValue));
}

// Case and surrounding blanks are ignored, but the whole name must match: one extra letter makes
// it an ordinary property.
TEST(SecretProperty, MatchesTheApiKeyNameLoosely) {
    EXPECT_TRUE(IsSecretProperty("serverApiKey"));
    EXPECT_TRUE(IsSecretProperty(" SERVERAPIKEY\t"));
    EXPECT_FALSE(IsSecretProperty("serverApiKeys"));
    EXPECT_FALSE(IsSecretProperty("serverPort"));
}

// 70000 is above 65535, the largest uint16_t, so it is refused rather than wrapped to 4464. The
// error names the key and keeps the value out. A blank before a number and mixed case in a truth
// value are accepted.
TEST_F(AppConfigurationTest, TypedGettersReportAbsentAndMalformedValuesByKey) {
    AppConfiguration& config = StartWith("serverPort=70000\npoisonTicks= 5\nslowPercent=0.5\nflag=tRuE\n");
    EXPECT_EQ(config.GetInt16("poisonTicks").Value(), 5);
    EXPECT_EQ(config.GetDecimal("slowPercent").Value(), 0.5f);
    EXPECT_TRUE(config.GetTruthValue("flag").Value());

    const PropertyResult<std::uint16_t> port = config.GetUInt16("serverPort");
    ASSERT_FALSE(port);
    EXPECT_THAT(port.Error(), HasSubstr("\"serverPort\""));
    EXPECT_THAT(port.Error(), Not(HasSubstr("70000")));

    const PropertyResult<std::int32_t> absent = config.GetInt32("maxMmrDifToMatch");
    ASSERT_FALSE(absent);
    EXPECT_THAT(absent.Error(), HasSubstr("\"maxMmrDifToMatch\" is missing"));
}

TEST_F(AppConfigurationTest, SecondInstanceDestroysItsObject) {
    AppConfiguration& first = StartWith("a=1\n");
    folder.Write("application.config", "a=2\n");
    engine::GameObject& secondObject = world.World.CreateGameObject("Second");
    // Refs are held because the frame destroys both component and object; a plain reference would
    // dangle, while a Ref can be asked whether its target still exists.
    const engine::Ref<AppConfiguration> second = secondObject.AddComponent<AppConfiguration>(folder.Path());
    const engine::Ref<engine::GameObject> secondObjectRef = secondObject;
    world.StartComponents();
    EXPECT_EQ(AppConfiguration::Instance(), &first);
    EXPECT_EQ(first.GetProperty("a"), "1");
    EXPECT_FALSE(second.Valid());
    EXPECT_FALSE(secondObjectRef.Valid());
    EXPECT_EQ(capture.Lines().size(), 1u);  // only the first file was read
}

TEST_F(AppConfigurationTest, InstanceIsReleasedWithItsObject) {
    AppConfiguration& config = StartWith("a=1\n");
    // Destroy is followed by a frame before the check; StartComponents is used here only to run
    // that frame.
    world.World.Destroy(&config.GetGameObject());
    world.StartComponents();
    EXPECT_EQ(AppConfiguration::Instance(), nullptr);
}

// The shipped sample must read completely and give every typed value the game asks for.
TEST(SampleConfiguration, HoldsEveryKeyWithAValidValue) {
    engine::LogCapture capture;
    // No world starts this one, so the file is read by a direct call.
    AppConfiguration config(std::filesystem::path(CLANQOR_ASSETS_DIR) / "config");
    config.ReadPropertyFile();
    EXPECT_FALSE(capture.Contains("=== FAIL READING CONFIG FILY ==="));

    EXPECT_TRUE(config.GetUInt16("serverPort"));
    EXPECT_TRUE(config.GetTruthValue("isInternalTesting"));
    // Asserted, since the next line dereferences the optional.
    ASSERT_TRUE(config.GetProperty("serverApiKey").has_value());
    EXPECT_FALSE(config.GetProperty("serverApiKey")->empty());
    for (const char* key : {"maxMmrDifToMatch", "poisonDamage"}) {
        EXPECT_TRUE(config.GetInt32(key)) << key;
    }
    for (const char* key : {"maxNumberOfNotFullMatchesPerType", "maxPeersPerAddress", "boosterLifeToRecover", "boosterBoxFactor",
                            "poisonTicks", "maxPoisonStacks", "featherDamage", "maxFeatherStacks"}) {
        EXPECT_TRUE(config.GetInt16(key)) << key;
    }
    for (const char* key :
         {"timeToRecover", "slowPercent", "slowDuration", "poisonInterval", "featherDuration"}) {
        EXPECT_TRUE(config.GetDecimal(key)) << key;
    }
    for (const char* key : {"webServiceUrl", "webServiceDevelopmentUrl"}) {
        EXPECT_THAT(config.GetProperty(key).value_or(""), ::testing::StartsWith("http://127.0.0.1:")) << key;
    }
    // The keys above add up to 3 + 2 + 8 + 5 + 2 = 20, so a key added to the sample without a
    // check here fails the test.
    EXPECT_EQ(config.Properties().size(), 20u);
}

}  // namespace
}  // namespace config
