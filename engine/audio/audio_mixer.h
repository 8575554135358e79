#pragma once
// Mixer groups: every source plays through one, and the group's "Volume" (in decibels) scales
// all of them. Groups exist whether or not a sound device is open, so settings can be applied and
// read back on a silent machine.

#include <string>
#include <string_view>

namespace engine {

class AudioMixer {
public:
    static constexpr const char* kVolume = "Volume";
    // The quietest the group can be set: silence. Lower values, minus infinity and NaN land here.
    static constexpr float kMinDecibels = -80.f;
    static constexpr float kMaxDecibels = 20.f;

    // The process's group of that name, made on first use; the reference stays valid.
    static AudioMixer& Named(std::string_view name);

    explicit AudioMixer(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    // False for a parameter the group does not expose (only "Volume").
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    // Linear factor of the volume: 1 at 0 dB, 0 at the floor.
    float Gain() const;

private:
    std::string _name;
    float _volumeDb = 0.f;
};

}  // namespace engine
