#pragma once
// The client's sound output on SDL_mixer. Opened once by the client; the server never opens it.
// Without an output device everything that plays sound still runs (sources keep their state and
// their timing) but nothing is mixed, and the log says so once.

#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class AudioDevice {
public:
    static constexpr int kChannels = 32;

    // Opens the output. Returns false, and stays silent, when there is no device; logs once
    // either way when the sound will not be heard.
    static bool Open();
    static void Close();
    // True while samples are being mixed (the dummy driver included).
    static bool Mixing();

    // ---- for sources ----
    // Plays a chunk on a free channel; -1 when nothing is mixing or no channel is free.
    // `owner` names who plays, so a later claim of the channel by someone else is noticed.
    static int Play(Mix_Chunk* chunk, bool loop, float gain, uint64_t owner);
    static void Stop(int channel, uint64_t owner);
    static void SetGain(int channel, uint64_t owner, float gain);
    static bool Playing(int channel, uint64_t owner);
    // A number no other source has; never 0.
    static uint64_t NewOwner();
    // Says once that sound is silent and why; for callers that find no device opened.
    static void ReportSilent(const std::string& why);
};

}  // namespace engine
