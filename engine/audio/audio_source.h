#pragma once
// Plays clips through a mixer group: one clip of its own (looping or not) and any number of
// one-shot effects over it. Volume changes of the source or its group reach what is playing
// within the frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> Clip;
    bool Loop = false;
    // Null: played at the group's full volume (0 dB).
    AudioMixer* OutputAudioMixerGroup = nullptr;

    float Volume() const { return _volume; }
    // Clamped to 0..1; not-a-number is 0.
    void SetVolume(float volume);

    void Play();
    void Stop();
    // The source's own clip: playing. On a silent machine, for the clip's length (forever when
    // looping), as if it were heard.
    bool IsPlaying() const;
    // Over whatever plays; `volumeScale` multiplies the source's volume.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.f);
    // One-shots not yet over (silent ones count for their length too).
    size_t OneShotsPlaying() const;
    // Times PlayOneShot was asked to play something.
    uint64_t OneShotsStarted() const { return _oneShotsStarted; }

    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Voice {
        int Channel = -1;
        uint64_t Owner = 0;
        double Ends = 0.0;  // world time; silent play only
        float Scale = 1.f;
        bool Looping = false;
    };
    float Gain(float scale) const;
    bool VoiceOn(const Voice& v) const;
    Voice Start(const std::shared_ptr<AudioClip>& clip, bool loop, float scale);

    float _volume = 1.f;
    bool _playing = false;
    Voice _main;
    std::vector<Voice> _oneShots;
    uint64_t _oneShotsStarted = 0;
};

}  // namespace engine
