/*
 * Wraps SDL_mixer's channels in one process-wide state. Each sound is played under an owner
 * number, and a channel obeys later calls only while it still carries that number. SDL_mixer hands
 * a finished channel to the next sound, so a source holding an old channel number cannot stop or
 * change its successor. Open has to succeed before anything is mixed; until then Play returns -1
 * and the other channel calls do nothing.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

struct State {
    bool Open = false;
    bool ToldSilent = false;
    uint64_t NextOwner = 0;
    // Indexed by channel; 0 means no owner. An entry outlives its sound until the channel is
    // stopped or reused, so Playing asks the mixer as well.
    std::array<uint64_t, AudioDevice::kChannels> Owners{};
};

State& S() {
    static State state;
    return state;
}

// Maps 0..1 to the mixer's 0..MIX_MAX_VOLUME (128), so 0.5 gives 64. Gains above 1 are cut to full
// volume, while infinity and not-a-number give silence.
int Volume(float gain) {
    if (!std::isfinite(gain)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
}

bool Mine(int channel, uint64_t owner) {
    return S().Open && channel >= 0 && channel < AudioDevice::kChannels && S().Owners[channel] == owner;
}

}  // namespace

void AudioDevice::ReportSilent(const std::string& why) {
    if (S().ToldSilent) {
        return;
    }
    S().ToldSilent = true;
    Log::Warning("Audio: " + why + "; the game runs without sound");
}

bool AudioDevice::Open() {
    State& s = S();
    if (s.Open) {
        return true;
    }
    // Each attempt says once whether it will be heard.
    s.ToldSilent = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportSilent(std::string("no audio device (") + SDL_GetError() + ")");
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        ReportSilent(std::string("no audio device (") + Mix_GetError() + ")");
        // Undoes the SDL_InitSubSystem above, so a failed attempt leaves no audio subsystem
        // behind.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    s.Open = true;
    s.Owners.fill(0);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) {
        // Mixed as usual, so every path runs, but heard by no one.
        ReportSilent("the dummy audio driver is in use");
    } else {
        Log::Info(std::string("Audio: output opened on ") + (driver ? driver : "an unnamed driver"));
    }
    return true;
}

void AudioDevice::Close() {
    State& s = S();
    if (!s.Open) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.Open = false;
    // Owner numbers are not restarted, so voices from before the close match nothing after a new
    // Open.
    s.Owners.fill(0);
}

bool AudioDevice::Mixing() {
    return S().Open;
}

uint64_t AudioDevice::NewOwner() {
    return ++S().NextOwner;
}

int AudioDevice::Play(Mix_Chunk* chunk, bool loop, float gain, uint64_t owner) {
    State& s = S();
    if (!s.Open || !chunk) {
        return -1;
    }
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        return -1;
    }
    s.Owners[channel] = owner;
    // A channel keeps its volume from one sound to the next, so it is set on each play.
    Mix_Volume(channel, Volume(gain));
    return channel;
}

void AudioDevice::Stop(int channel, uint64_t owner) {
    if (Mine(channel, owner)) {
        Mix_HaltChannel(channel);
        S().Owners[channel] = 0;
    }
}

void AudioDevice::SetGain(int channel, uint64_t owner, float gain) {
    if (Mine(channel, owner)) {
        Mix_Volume(channel, Volume(gain));
    }
}

bool AudioDevice::Playing(int channel, uint64_t owner) {
    return Mine(channel, owner) && Mix_Playing(channel) != 0;
}

}  // namespace engine
