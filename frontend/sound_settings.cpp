/*
 * Turns volumes and sound indices into mixer levels and played clips through one component that is
 * kept across scenes. Buttons and check boxes raise static events with an index, and the live
 * SoundSettings, subscribed while enabled, plays that clip; PlaySoundOnEnable calls it directly.
 * Volume changes go through SetVolume, which sets the mixer in decibels and saves the plain 0..1
 * value.
 */
#include "frontend/sound_settings.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/preferences.h"
#include "engine/scene/world.h"
#include "frontend/frontend_services.h"

namespace frontend {

SoundSettings* SoundSettings::Instance = nullptr;
// The position here is the index PlaySound takes when SoundClips starts out empty, so 4 plays
// "shot"; reordering the names changes what existing SoundIndex values play.
const std::vector<std::string> SoundSettings::kEffects = {"ui_click", "ui_toggle", "ui_open",
                                                          "ui_back",  "shot",      "hit"};
engine::Event<int> PlaySoundButton::OnClicked;
engine::Event<int> PlaySoundCheckBox::OnClickedCheckBox;

float SoundSettings::VolumeToDecibels(float volume) {
    // The negated test sends NaN here too, along with 0, whose logarithm would be minus infinity.
    if (!(volume > 0.f)) {
        return engine::AudioMixer::kMinDecibels;
    }
    return std::fmax(20.f * std::log(volume), engine::AudioMixer::kMinDecibels);
}

void SoundSettings::Awake() {
    if (Instance && Instance != this) {
        World().Destroy(&GetGameObject());
        return;
    }
    Instance = this;
    Scenes().KeepAcrossScenes(GetGameObject());
    if (!AudioMixerSfx) AudioMixerSfx = &engine::AudioMixer::Named(kSfxGroup);
    if (!AudioMixerSounds) AudioMixerSounds = &engine::AudioMixer::Named(kSoundsGroup);
    if (!AudioSource) AudioSource = GetComponent<engine::AudioSource>();
    if (AudioSource && !AudioSource->OutputAudioMixerGroup) AudioSource->OutputAudioMixerGroup = AudioMixerSfx;
    if (SoundClips.empty()) {
        for (const std::string& name : kEffects) {
            // The result is added even if it is null, so later clips keep their index; PlaySound
            // checks for null.
            SoundClips.push_back(engine::AudioClip::LoadResource(name));
        }
    }
}

void SoundSettings::OnEnable() {
    // A duplicate may still be enabled before its destruction takes effect; subscribing it as well
    // could play a click twice.
    if (Instance != this) {
        return;
    }
    _button = PlaySoundButton::OnClicked.Add([this](int index) { PlaySound(index); });
    _checkBox = PlaySoundCheckBox::OnClickedCheckBox.Add([this](int index) { PlaySound(index); });
}

void SoundSettings::OnDisable() {
    PlaySoundButton::OnClicked.Remove(_button);
    PlaySoundCheckBox::OnClickedCheckBox.Remove(_checkBox);
}

void SoundSettings::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void SoundSettings::SetVolume(engine::AudioMixer* mixer, const char* key, float volume) {
    // 1.5 becomes 1, -0.2 becomes 0 and NaN becomes 0, so neither the mixer nor the preferences
    // receive an out-of-range volume.
    volume = std::isnan(volume) ? 0.f : std::fmin(std::fmax(volume, 0.f), 1.f);
    if (mixer) {
        mixer->SetFloat(engine::AudioMixer::kVolume, VolumeToDecibels(volume));
    }
    engine::Preferences& prefs = Preferences();
    prefs.SetFloat(key, volume);
    prefs.Save();
}

void SoundSettings::SetVolumeSfx(float volume) {
    SetVolume(AudioMixerSfx, SFXVOLUME, volume);
}

void SoundSettings::SetVolumeSound(float volume) {
    SetVolume(AudioMixerSounds, SOUNDVOLUME, volume);
}

void SoundSettings::PlaySound(int index) {
    if (index < 0 || static_cast<size_t>(index) >= SoundClips.size() || !SoundClips[static_cast<size_t>(index)]) {
        engine::Log::Warning("SoundSettings: no sound at index " + std::to_string(index));
        return;
    }
    if (AudioSource) {
        AudioSource->PlayOneShot(SoundClips[static_cast<size_t>(index)]);
    }
}

void PlaySoundButton::Click() {
    if (IsActiveAndEnabled() && !OnClicked.Empty()) {
        OnClicked.Raise("PlaySoundButton", SoundIndex);
    }
}

void PlaySoundCheckBox::ValueChanged(bool isOn) {
    if (IsActiveAndEnabled() && isOn && PlayOnlyOnActivation && !OnClickedCheckBox.Empty()) {
        OnClickedCheckBox.Raise("PlaySoundCheckBox", SoundIndex);
    }
}

void PlaySoundOnEnable::OnEnable() {
    // Nothing is queued: an object enabled before SoundSettings has woken stays silent.
    if (SoundSettings::Instance) {
        SoundSettings::Instance->PlaySound(SoundIndex);
    }
}

}  // namespace frontend
