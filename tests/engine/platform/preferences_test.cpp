/*
 * Checks that preferences survive the trip to disk and back, and what happens when that trip
 * fails. Changes stay in memory until Save writes the whole JSON file, so the tests compare the
 * file's bytes before and after it, and open a second Preferences on the same path to see what was
 * really stored. Each test works in its own temporary folder, removed before and after.
 */
#include "engine/platform/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PreferencesFixture : ::testing::Test {
    fs::path dir;
    fs::path file;
    void SetUp() override {
        // The test name is part of the path, so tests run in parallel do not share a folder.
        dir =
            fs::temp_directory_path() /
            ("clanqor_prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        // The nested folder is not created here, so the first Save has to make it.
        file = dir / "nested" / "preferences.json";
    }
    void TearDown() override { fs::remove_all(dir); }
};

using PreferencesTest = PreferencesFixture;

TEST_F(PreferencesTest, TypedValuesSurviveASaveAndReload) {
    {
        Preferences p(file);
        // A file that does not exist yet is a normal first start, not a load error.
        EXPECT_TRUE(p.LoadError().empty());
        p.SetInt("MECH_SELECTED_DATABASE_ID", 1234);
        p.SetFloat("SFXVOLUME", 0.7f);
        p.SetFloat("SOUNDVOLUME", -80.f);
        p.SetString("LANGUAGE_KEY", "Español");
        p.SetString("USERNAME", "pilot \"one\"\n");
        p.SetInt("LOCKED_CONTROLS", 0);
        // Set and then deleted before saving, so the key must not reach the file.
        p.DeleteKey("LOCKED_CONTROLS");
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(p.Dirty());
    }
    Preferences q(file);
    EXPECT_EQ(q.GetInt("MECH_SELECTED_DATABASE_ID"), 1234);
    EXPECT_EQ(q.GetFloat("SFXVOLUME"), 0.7f);  // exact, not merely near
    EXPECT_EQ(q.GetFloat("SOUNDVOLUME"), -80.f);
    EXPECT_EQ(q.GetString("LANGUAGE_KEY"), "Español");
    EXPECT_EQ(q.GetString("USERNAME"), "pilot \"one\"\n");
    EXPECT_FALSE(q.HasKey("LOCKED_CONTROLS"));
    // The float is written in short form; 0.7f widened to double would print as 0.699999988 and so
    // on.
    EXPECT_NE(ReadFile(file).find("\"SFXVOLUME\": 0.7"), std::string::npos);  // readable by hand

    // Missing keys and other types give the fallback; an integer reads as a float.
    EXPECT_EQ(q.GetInt("SFXVOLUME", -1), -1);
    EXPECT_EQ(q.GetString("MECH_SELECTED_DATABASE_ID", "x"), "x");
    EXPECT_EQ(q.GetFloat("MECH_SELECTED_DATABASE_ID"), 1234.f);
    EXPECT_EQ(q.GetInt("absent", 7), 7);

    q.DeleteAll();
    EXPECT_FALSE(q.HasKey("USERNAME"));
    ASSERT_TRUE(q.Save());
    EXPECT_EQ(ReadFile(file), "{}\n");
}

TEST_F(PreferencesTest, SaveReplacesTheFileWithoutLeavingTempFiles) {
    Preferences p(file);
    for (int i = 0; i < 3; ++i) {
        p.SetInt("n", i);
        ASSERT_TRUE(p.Save());
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        names.push_back(e.path().filename());
    // Comparing the full listing catches any leftover file, whatever its name.
    EXPECT_EQ(names, std::vector<std::string>{"preferences.json"});
    EXPECT_EQ(Preferences(file).GetInt("n"), 2);
}

TEST_F(PreferencesTest, CorruptFileIsReportedTreatedAsEmptyAndKeptUntilSave) {
    // In turn: an object cut short, valid JSON that is not an object, bytes that are not UTF-8,
    // and an empty file. Unlike a missing file, an empty one counts as corrupt.
    const char* bad[] = {"{\"SFXVOLUME\": 0.5", "[1, 2]", "\xff\xfe garbage", ""};
    for (const char* text : bad) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        LogCapture capture;
        Preferences p(file);
        EXPECT_FALSE(p.LoadError().empty()) << text;
        EXPECT_TRUE(capture.Contains("Preferences file " + file.string())) << text;
        EXPECT_FALSE(p.HasKey("SFXVOLUME"));
        p.SetFloat("SFXVOLUME", 1.f);
        EXPECT_EQ(ReadFile(file), text);  // not touched by a change alone
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(Preferences(file).GetFloat("SFXVOLUME"), 1.f);
    }
}

TEST_F(PreferencesTest, FailedSaveIsReportedAndNonFiniteFloatsRefused) {
    fs::create_directories(dir);
    // A plain file takes the name of the parent folder, so the folder cannot be created and Save
    // must fail.
    std::ofstream(dir / "nested") << "a file where the folder should be";
    // Starts before the Preferences object, so messages from loading are counted as well.
    LogCapture capture;
    Preferences p(file);
    p.SetFloat("bad", std::numeric_limits<float>::quiet_NaN());
    p.SetFloat("inf", std::numeric_limits<float>::infinity());
    EXPECT_FALSE(p.HasKey("bad"));
    EXPECT_FALSE(p.HasKey("inf"));
    p.SetInt("x", 1);
    EXPECT_FALSE(p.Save());
    // After a failed save the changes still count as unsaved, so a later Save can try again.
    EXPECT_TRUE(p.Dirty());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(capture.Contains("Preferences not saved"));
}

}  // namespace
}  // namespace engine
