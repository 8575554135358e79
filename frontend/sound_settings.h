#pragma once
// The two volumes of the game (effects and music) and the effect sounds that buttons and check
// boxes play. One instance lives from the first scene that brings it to the end of the process.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace frontend {

class SoundSettings : public engine::Component {
public:
    static constexpr const char* SFXVOLUME = "SFXVOLUME";
    static constexpr const char* SOUNDVOLUME = "SOUNDVOLUME";
    // Mixer groups the two volumes drive; every effect plays through the first, music through
    // the second.
    static constexpr const char* kSfxGroup = "Sfx";
    static constexpr const char* kSoundsGroup = "Sounds";

    // The shipped effects, in the order of their sound index (assets/audio/README.md); loaded
    // when no clips were set.
    static const std::vector<std::string> kEffects;

    static SoundSettings* Instance;

    engine::AudioMixer* AudioMixerSfx = nullptr;
    engine::AudioMixer* AudioMixerSounds = nullptr;
    std::vector<std::shared_ptr<engine::AudioClip>> SoundClips;
    engine::AudioSource* AudioSource = nullptr;

    // The mixer value of a linear volume: 20 x ln(v) decibels; 0 (or anything not above it)
    // gives the mixer's floor instead of minus infinity.
    static float VolumeToDecibels(float volume);

    // Volume: linear, 1 = full; kept within 0..1. Sets the mixer and stores the value.
    void SetVolumeSfx(float volume);
    void SetVolumeSound(float volume);
    // Plays one effect over whatever plays; an index with no sound is logged and ignored.
    void PlaySound(int index);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetVolume(engine::AudioMixer* mixer, const char* key, float volume);
    engine::EventHandle _button, _checkBox;
};

// On a button: its click plays SoundIndex.
class PlaySoundButton : public engine::Component {
public:
    static engine::Event<int> OnClicked;
    int SoundIndex = 0;

    // The button's click handler; heard only while this component is enabled.
    void Click();
};

// On a toggle: turning it on plays SoundIndex (when PlayOnlyOnActivation; otherwise nothing).
class PlaySoundCheckBox : public engine::Component {
public:
    static engine::Event<int> OnClickedCheckBox;
    bool PlayOnlyOnActivation = true;
    int SoundIndex = 0;

    // The toggle's value-changed handler; heard only while this component is enabled.
    void ValueChanged(bool isOn);
};

// Plays SoundIndex each time its object is enabled.
class PlaySoundOnEnable : public engine::Component {
public:
    int SoundIndex = 0;
    void OnEnable() override;
};

}  // namespace frontend
