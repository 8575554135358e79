/*
 * Keeps named volume groups for the whole process and turns their decibels into the linear factor
 * that sources multiply in.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>
#include <deque>
#include <mutex>

namespace engine {

AudioMixer& AudioMixer::Named(std::string_view name) {
    // A deque never moves what it holds, so handed-out references stay good.
    static std::mutex mutex;
    // Searched in order under the lock, so two threads asking for a new name get the same group.
    static std::deque<AudioMixer> mixers;
    std::lock_guard lock(mutex);
    for (auto& m : mixers) {
        if (m.Name() == name) {
            return m;
        }
    }
    return mixers.emplace_back(std::string(name));
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    if (parameter != kVolume) {
        return false;
    }
    _volumeDb = std::isnan(value) ? kMinDecibels : std::fmin(std::fmax(value, kMinDecibels), kMaxDecibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    if (parameter != kVolume) {
        return false;
    }
    value = _volumeDb;
    return true;
}

// Every 20 dB is a factor of ten: -20 dB gives 0.1 and 20 dB gives 10. The floor is exactly 0, not
// the 0.0001 the formula would leave.
float AudioMixer::Gain() const {
    if (_volumeDb <= kMinDecibels) {
        return 0.f;
    }
    return std::pow(10.f, _volumeDb / 20.f);
}

}  // namespace engine
