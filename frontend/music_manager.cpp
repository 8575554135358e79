/*
 * Keeps one music player running across scene changes and lets later scenes change only its clip.
 * The first component to wake becomes Instance and begins playing in Start; a later one hands over
 * its clip in Awake and destroys its own object. Update raises the volume towards 1 over time, so
 * a start from volume 0 fades in.
 */
#include "frontend/music_manager.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "frontend/frontend_services.h"
#include "frontend/sound_settings.h"

namespace frontend {

MusicManager* MusicManager::Instance = nullptr;

void MusicManager::Awake() {
    if (Instance && Instance != this) {
        if (Clip && Clip != Instance->Clip) {
            Instance->Clip = Clip;
            Instance->SoundStart();
        }
        World().Destroy(&GetGameObject());
        return;
    }
    Instance = this;
    Scenes().KeepAcrossScenes(GetGameObject());
    if (!AudioSource) AudioSource = GetComponent<engine::AudioSource>();
    if (AudioSource && !AudioSource->OutputAudioMixerGroup) {
        AudioSource->OutputAudioMixerGroup = &engine::AudioMixer::Named(SoundSettings::kSoundsGroup);
    }
}

void MusicManager::Start() {
    if (Instance == this) {
        SoundStart();
    }
}

void MusicManager::SoundStart() {
    if (!AudioSource) {
        return;
    }
    if (AudioSource->IsPlaying()) {
        AudioSource->Stop();
    }
    if (AudioSource->Clip && AudioSource->Clip != Clip) {
        AudioSource->Clip->UnloadAudioData();
    }
    AudioSource->Clip = Clip;
    AudioSource->Loop = true;
    AudioSource->Play();
    ++_starts;
}

void MusicManager::Update() {
    if (AudioSource && AudioSource->Volume() < 1.f) {
        // From 0, full volume takes 1 / 0.1 = 10 seconds; the min stops the last step from
        // overshooting.
        AudioSource->SetVolume(std::min(1.f, AudioSource->Volume() + kFadeInPerSecond * World().DeltaTime()));
    }
}

void MusicManager::StartMusicManually() {
    if (AudioSource) {
        AudioSource->SetVolume(0.f);
    }
    SoundStart();
}

void MusicManager::MusicDestroy() {
    if (!Instance) {
        return;
    }
    MusicManager* music = Instance;
    // Cleared at once, so a manager that wakes before the old object is gone becomes the new
    // Instance instead of a duplicate.
    Instance = nullptr;
    if (music->AudioSource) {
        music->AudioSource->Stop();
    }
    music->World().Destroy(&music->GetGameObject());
}

void MusicManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace frontend
