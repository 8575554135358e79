/*
 * Holds the settings overlay's state and passes slider values to SoundSettings, which applies and
 * stores them, so without a SoundSettings::Instance a moved slider changes neither the sound nor
 * the stored volume.
 */
#include "frontend/settings_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/preferences.h"
#include "frontend/frontend_services.h"
#include "frontend/sound_settings.h"

namespace frontend {
namespace {
float Stored(const char* key, const SettingsMenu::Slider& slider) {
    float v = Preferences().GetFloat(key, 1.f);
    // Clamping alone would let a stored NaN through, so non-finite values become the maximum; 1.7
    // becomes 1 with the default range.
    return std::isfinite(v) ? std::clamp(v, slider.MinValue, slider.MaxValue) : slider.MaxValue;
}
}  // namespace

void SettingsMenu::Start() {
    VolumeSfxSlider.Value = Stored(SoundSettings::SFXVOLUME, VolumeSfxSlider);
    VolumeSoundSlider.Value = Stored(SoundSettings::SOUNDVOLUME, VolumeSoundSlider);
    SetVolumeSfx();
    SetVolumeSound();
}

void SettingsMenu::ActivateCanvasGroup(bool show) {
    if (show && SocialMedia().IsOpen()) {
        SocialMedia().Close();
    }
    CanvasGroup.Alpha = show ? 1.f : 0.f;
    CanvasGroup.Interactable = show;
    CanvasGroup.BlocksRaycasts = show;
}

void SettingsMenu::SetVolumeSfx() {
    if (SoundSettings::Instance) {
        SoundSettings::Instance->SetVolumeSfx(VolumeSfxSlider.Value);
    }
}

void SettingsMenu::SetVolumeSound() {
    if (SoundSettings::Instance) {
        SoundSettings::Instance->SetVolumeSound(VolumeSoundSlider.Value);
    }
}

void SettingsMenu::LogOut() {
    Session().ResetPlayerData();
    Loading().ActiveLoadingScene(true);
    // Comes last, because LoadScene replaces every open scene, which may include this component's
    // own.
    Scenes().LoadScene(kMainMenuScene);
}

}  // namespace frontend
