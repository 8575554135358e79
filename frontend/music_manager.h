#pragma once
// The background music. One instance lives across scenes; a scene that brings its own
// MusicManager with another clip hands that clip over and the music switches, with no second
// music source. Music fades in at 0.1 of full volume per second.

#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

namespace frontend {

class MusicManager : public engine::Component {
public:
    static constexpr float kFadeInPerSecond = 0.1f;

    static MusicManager* Instance;

    engine::AudioSource* AudioSource = nullptr;
    // The music of the scene that brought this component.
    std::shared_ptr<engine::AudioClip> Clip;

    // Restarts the music from silence, so it fades in.
    void StartMusicManually();
    // Stops the music and removes it, when there is any.
    static void MusicDestroy();

    // Times the music was (re)started on this instance.
    uint64_t Starts() const { return _starts; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SoundStart();
    uint64_t _starts = 0;
};

}  // namespace frontend
