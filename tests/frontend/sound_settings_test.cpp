// Volumes, effect sounds and the settings overlay.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "frontend/settings_menu.h"
#include "frontend/sound_settings.h"
#include "tests/frontend/frontend_fixture.h"

namespace frontend {
namespace {

// Puts one SoundSettings with its source into a test world and checks what reaches the mixers, the
// stored preferences and the source. The button, check box and on-enable components hold no
// reference to it, yet their sounds are counted on its source. The overlay tests go the other way:
// the menu reads stored volumes into its sliders and passes slider values back to the settings.
// Calls to the screens are recorded as strings in call order, starting with one made during SetUp.
struct SoundSettingsTest : FrontendFixture {
    SoundSettings* sound = nullptr;
    engine::AudioSource* source = nullptr;

    void SetUp() override {
        // Must come first: the base class provides the world used on the next line.
        FrontendFixture::SetUp();
        engine::GameObject& o = world->CreateGameObject("Sound");
        source = &o.AddComponent<engine::AudioSource>();
        sound = &o.AddComponent<SoundSettings>();
        // Two clips make 0 and 1 the only valid indexes, which the tests of bad indexes and of
        // overlapping sounds depend on.
        sound->SoundClips = {engine::AudioClip::Silent("click", 0.2f), engine::AudioClip::Silent("toggle", 0.3f)};
    }
    float Db(engine::AudioMixer* mixer) const {
        float v = 0;
        // A parameter the mixer does not know would leave v at 0, the same value as full volume,
        // so the lookup itself is checked too.
        EXPECT_TRUE(mixer->GetFloat("Volume", v));
        return v;
    }
};

TEST_F(SoundSettingsTest, VolumesBecomeNaturalLogDecibelsWithAFloorAndAreStored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected level is 20 times the natural logarithm of the volume: 20 * ln 0.5 = -13.8629
    // and 20 * ln 0.1 = -46.0517. For 1e-30 that would be about -1382, so the floor applies, yet
    // the tiny volume is stored as given. Negative values and NaN are stored as 0, and 2 as 1.
    const struct {
        float Volume;
        float Decibels;
        float Stored;
    } cases[] = {
        {1.f, 0.f, 1.f},
        {0.5f, -13.8629f, 0.5f},
        {0.1f, -46.0517f, 0.1f},
        {0.f, engine::AudioMixer::kMinDecibels, 0.f},
        {1e-30f, engine::AudioMixer::kMinDecibels, 1e-30f},
        {-0.5f, engine::AudioMixer::kMinDecibels, 0.f},
        {nan, engine::AudioMixer::kMinDecibels, 0.f},
        {2.f, 0.f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Volume);
        sound->SetVolumeSfx(c.Volume);
        sound->SetVolumeSound(c.Volume);
        for (engine::AudioMixer* mixer : {sound->AudioMixerSfx, sound->AudioMixerSounds}) {
            float db = Db(mixer);
            EXPECT_TRUE(std::isfinite(db));
            EXPECT_NEAR(db, c.Decibels, 1e-3f);
        }
        // Reads the preferences anew, so a volume that was set but not saved fails here; the
        // default of -1 is no possible stored volume and exposes an absent key.
        engine::Preferences stored = Reloaded();
        EXPECT_FLOAT_EQ(stored.GetFloat(SoundSettings::SFXVOLUME, -1.f), c.Stored);
        EXPECT_FLOAT_EQ(stored.GetFloat(SoundSettings::SOUNDVOLUME, -1.f), c.Stored);
    }
    // The floor is silence, not a quiet sound.
    sound->SetVolumeSfx(0.f);
    EXPECT_EQ(sound->AudioMixerSfx->Gain(), 0.f);
}

TEST_F(SoundSettingsTest, OneInstanceSurvivesScenesAndALaterCopyRemovesItself) {
    EXPECT_EQ(SoundSettings::Instance, sound);
    // This call was made while SetUp added the component, before the test body began.
    EXPECT_EQ(screens.Calls, std::vector<std::string>{"Keep Sound"});
    engine::GameObject& copy = world->CreateGameObject("Sound copy");
    copy.AddComponent<SoundSettings>();
    Frames(1);
    EXPECT_EQ(SoundSettings::Instance, sound);
    EXPECT_EQ(world->FindGameObject("Sound copy"), nullptr);
}

TEST_F(SoundSettingsTest, ButtonsAndCheckBoxesPlayTheirEffectWhileEnabled) {
    engine::GameObject& ui = world->CreateGameObject("ui");
    auto& button = ui.AddComponent<PlaySoundButton>();
    button.SoundIndex = 0;
    auto& onOnly = ui.AddComponent<PlaySoundCheckBox>();
    onOnly.SoundIndex = 1;
    auto& never = ui.AddComponent<PlaySoundCheckBox>();
    // With the flag off, the box stays silent even when it is turned on; false does not mean that
    // it plays on both changes.
    never.PlayOnlyOnActivation = false;

    const struct {
        const char* Name;
        std::function<void()> Act;
        uint64_t Played;
    } cases[] = {
        {"a click", [&] { button.Click(); }, 1},
        {"a check box turned on", [&] { onOnly.ValueChanged(true); }, 1},
        {"a check box turned off", [&] { onOnly.ValueChanged(false); }, 0},
        {"a check box that never plays", [&] { never.ValueChanged(true); }, 0},
        {"a click on a disabled button", [&] {
             button.SetEnabled(false);
             button.Click();
             // Enabled again because the overlap check further down clicks the same button and
             // expects a sound.
             button.SetEnabled(true);
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counter keeps growing over the cases, so each case is judged by the difference.
        uint64_t before = source->OneShotsStarted();
        c.Act();
        EXPECT_EQ(source->OneShotsStarted() - before, c.Played);
    }
    // Over one another: two effects at once.
    Frames(10);
    EXPECT_EQ(source->OneShotsPlaying(), 0u);
    button.Click();
    onOnly.ValueChanged(true);
    EXPECT_EQ(source->OneShotsPlaying(), 2u);

    // With the settings disabled nobody listens.
    sound->SetEnabled(false);
    uint64_t before = source->OneShotsStarted();
    button.Click();
    EXPECT_EQ(source->OneShotsStarted(), before);
}

TEST_F(SoundSettingsTest, AnIndexWithoutASoundIsLoggedAndIgnored) {
    engine::LogCapture log;
    // One below the range, the first index past the two clips, and one far outside.
    for (int index : {-1, 2, 1000}) {
        sound->PlaySound(index);
    }
    EXPECT_EQ(source->OneShotsStarted(), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
}

TEST_F(SoundSettingsTest, OnEnableSoundPlaysEachTimeItsObjectIsEnabled) {
    engine::GameObject& panel = world->CreateGameObject("panel");
    panel.AddComponent<PlaySoundOnEnable>().SoundIndex = 1;
    panel.SetActive(false);
    panel.SetActive(true);
    // No frame runs in this test, so both sounds start at once: the first when the component is
    // added to the active panel, before SoundIndex is assigned, the second when the panel is
    // activated again.
    EXPECT_EQ(source->OneShotsStarted(), 2u);
}

// ---------------------------------------------------------------- overlay

TEST_F(SoundSettingsTest, TheOverlayShowsTheStoredVolumesAndHandsItsSlidersOn) {
    // Stored before the menu exists, so the menu finds the value when it starts in the frame
    // below.
    prefs->SetFloat(SoundSettings::SFXVOLUME, 0.5f);
    prefs->Save();
    auto& menu = world->CreateGameObject("Settings").AddComponent<SettingsMenu>();
    Frames(1);
    EXPECT_EQ(menu.VolumeSfxSlider.Value, 0.5f);
    EXPECT_EQ(menu.VolumeSoundSlider.Value, 1.f);  // nothing stored
    // Opening the overlay also brings the mixers in line with the stored volumes, without a slider
    // being moved.
    EXPECT_NEAR(Db(sound->AudioMixerSfx), -13.8629f, 1e-3f);
    EXPECT_EQ(Db(sound->AudioMixerSounds), 0.f);

    // Assigning Value alone hands nothing on here; SetVolumeSound is called to read the slider and
    // pass its value to the settings.
    menu.VolumeSoundSlider.Value = 0.1f;
    menu.SetVolumeSound();
    EXPECT_NEAR(Db(sound->AudioMixerSounds), -46.0517f, 1e-3f);
    EXPECT_FLOAT_EQ(Reloaded().GetFloat(SoundSettings::SOUNDVOLUME), 0.1f);
}

TEST_F(SoundSettingsTest, ShowingTheOverlayClosesTheFanAndHidingItLetsTheScreenThrough) {
    auto& menu = world->CreateGameObject("Settings").AddComponent<SettingsMenu>();
    // Drops the call recorded during SetUp, so the comparison below sees only what the menu does.
    screens.Calls.clear();
    screens.FanOpen = true;
    menu.ActivateCanvasGroup(true);
    EXPECT_EQ(screens.Calls, std::vector<std::string>{"CloseFan"});
    EXPECT_EQ(menu.CanvasGroup.Alpha, 1.f);
    EXPECT_TRUE(menu.CanvasGroup.Interactable && menu.CanvasGroup.BlocksRaycasts);
    menu.ActivateCanvasGroup(false);
    EXPECT_EQ(menu.CanvasGroup.Alpha, 0.f);
    EXPECT_FALSE(menu.CanvasGroup.Interactable || menu.CanvasGroup.BlocksRaycasts);
    // Still the one CloseFan from showing: hiding the overlay makes no call to the screens.
    EXPECT_EQ(screens.Calls.size(), 1u);
}

TEST_F(SoundSettingsTest, LogOutClearsThePlayerShowsLoadingAndGoesToTheMainMenu) {
    auto& menu = world->CreateGameObject("Settings").AddComponent<SettingsMenu>();
    screens.Calls.clear();
    menu.LogOut();
    // Compares the order as well as the calls: the player data is reset first and the loading
    // screen is up before the scene is loaded.
    EXPECT_EQ(screens.Calls, (std::vector<std::string>{"ResetPlayerData", "Loading on", "LoadScene MainMenu"}));
}

}  // namespace
}  // namespace frontend
