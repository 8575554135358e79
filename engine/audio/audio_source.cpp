/*
 * Tracks each sound a source starts as a voice: one main voice and a list of one-shots. A voice on
 * a mixer channel lasts as long as the device says it plays; one without a channel lasts until its
 * clip's length has passed in world time. LateUpdate drops finished one-shots and sends fresh
 * gains to the rest, and disabling the source stops them all.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/scene/world.h"

namespace engine {

// The main voice changes at once; one-shots follow at the next LateUpdate.
void AudioSource::SetVolume(float volume) {
    _volume = std::isnan(volume) ? 0.f : std::fmin(std::fmax(volume, 0.f), 1.f);
    if (VoiceOn(_main)) {
        AudioDevice::SetGain(_main.Channel, _main.Owner, Gain(1.f));
    }
}

// A group boost can take this above 1, and the device then cuts it to full volume. Volume 0.05 in
// a 20 dB group gives 0.5.
float AudioSource::Gain(float scale) const {
    float group = OutputAudioMixerGroup ? OutputAudioMixerGroup->Gain() : 1.f;
    return _volume * scale * group;
}

AudioSource::Voice AudioSource::Start(const std::shared_ptr<AudioClip>& clip, bool loop, float scale) {
    Voice v;
    v.Owner = AudioDevice::NewOwner();
    v.Scale = scale;
    v.Looping = loop;
    // Set even when a channel is found, since VoiceOn falls back to it if the device closes or no
    // channel was free.
    v.Ends = World().Time() + clip->Length();
    if (AudioDevice::Mixing()) {
        v.Channel = AudioDevice::Play(clip->Chunk(), loop, Gain(scale), v.Owner);
    } else {
        AudioDevice::ReportSilent("no audio device is open");
    }
    return v;
}

bool AudioSource::VoiceOn(const Voice& v) const {
    // Owner 0 is a voice that was never started or has been stopped.
    if (v.Owner == 0) {
        return false;
    }
    if (AudioDevice::Mixing() && v.Channel >= 0) {
        return AudioDevice::Playing(v.Channel, v.Owner);
    }
    // Heard by no one: timed by the clip's length instead.
    return v.Looping || World().Time() < v.Ends;
}

void AudioSource::Play() {
    // Comes before the checks, so Play on a disabled source or without a clip still ends the old
    // sound.
    Stop();
    if (!Clip || !IsActiveAndEnabled()) {
        return;
    }
    _main = Start(Clip, Loop, 1.f);
    _playing = true;
}

void AudioSource::Stop() {
    if (_main.Owner != 0) {
        AudioDevice::Stop(_main.Channel, _main.Owner);
    }
    _main = {};
    _playing = false;
}

bool AudioSource::IsPlaying() const {
    return _playing && VoiceOn(_main);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled()) {
        return;
    }
    // Only the lower end is limited; a scale above 1 can make up for a low source volume.
    if (std::isnan(volumeScale) || volumeScale < 0.f) {
        volumeScale = 0.f;
    }
    ++_oneShotsStarted;
    _oneShots.push_back(Start(clip, false, volumeScale));
}

size_t AudioSource::OneShotsPlaying() const {
    size_t n = 0;
    for (const auto& v : _oneShots) {
        n += VoiceOn(v) ? 1 : 0;
    }
    return n;
}

void AudioSource::LateUpdate() {
    // Group volumes may have moved since the voices started.
    if (VoiceOn(_main)) {
        AudioDevice::SetGain(_main.Channel, _main.Owner, Gain(1.f));
    }
    // Finished voices go first, so gains are set only for those still running.
    std::erase_if(_oneShots, [this](const Voice& v) { return !VoiceOn(v); });
    for (const auto& v : _oneShots) {
        AudioDevice::SetGain(v.Channel, v.Owner, Gain(v.Scale));
    }
}

void AudioSource::OnDisable() {
    Stop();
    for (const auto& v : _oneShots) {
        AudioDevice::Stop(v.Channel, v.Owner);
    }
    _oneShots.clear();
}

}  // namespace engine
