/*
 * Measures how long a WAV file plays by walking its chunks, without decoding any samples. A clip
 * is made with that length, and the samples are decoded on the first request made while the device
 * mixes. The decoded chunk belongs to the clip, which frees it on unload or destruction.
 */
#include "engine/audio/audio_clip.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/platform/app_paths.h"

namespace engine {
namespace {

// Reads four bytes, lowest first: 44 AC 00 00 gives 44100. Each goes through uint8_t because a
// signed char of 0x80 or more would smear its sign over the higher bytes. The caller checks the
// bounds.
uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

}  // namespace

// Walks the chunks from byte 12, after the RIFF header. The "fmt " chunk must come before "data",
// because the length is data bytes over bytes per second: 352800 / 176400 is 2 seconds. An empty
// data chunk gives 0, which is a valid length.
float WavLength(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        return -1.f;
    }
    uint32_t bytesPerSecond = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t size = Le32(b, at + 4);
        size_t body = at + 8;
        if (b.compare(at, 4, "fmt ") == 0) {
            if (size < 16 || body + 16 > b.size() || Le16(b, body) != 1) {
                return -1.f;  // only plain PCM
            }
            bytesPerSecond = Le32(b, body + 8);
        } else if (b.compare(at, 4, "data") == 0) {
            if (bytesPerSecond == 0 || size > b.size() - body) {
                return -1.f;
            }
            return static_cast<float>(static_cast<double>(size) / bytesPerSecond);
        }
        // Chunks are padded to an even size.
        uint64_t next = static_cast<uint64_t>(body) + size + (size & 1u);
        // The sum is 64-bit so that a huge chunk size cannot wrap round and send the walk
        // backwards. A chunk running past the end makes the file invalid.
        if (next > b.size()) {
            return -1.f;
        }
        at = static_cast<size_t>(next);
    }
    return -1.f;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Audio clip " + file.string() + ": cannot be read");
        return nullptr;
    }
    std::stringstream s;
    s << in.rdbuf();
    float length = WavLength(s.str());
    if (length < 0.f) {
        Log::Error("Audio clip " + file.string() + ": not a PCM WAV file");
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<AudioClip>(new AudioClip(file.stem().string(), file, length));
}

std::shared_ptr<AudioClip> AudioClip::LoadResource(std::string_view name) {
    return Load(ResourcesDir() / "audio" / (std::string(name) + ".wav"));
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float lengthSeconds) {
    // The empty path marks a clip with nothing to decode. A negative or not-a-number length
    // becomes 0.
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, lengthSeconds > 0.f ? lengthSeconds : 0.f));
}

AudioClip::AudioClip(std::string name, std::filesystem::path file, float length)
    : _name(std::move(name)), _file(std::move(file)), _length(length) {}

AudioClip::~AudioClip() {
    UnloadAudioData();
}

bool AudioClip::LoadAudioData() {
    // True does not promise a chunk: with no device mixing or no file there is nothing to load,
    // and that is not a failure. After a failed decode the chunk stays null, so the next call
    // tries again.
    if (_chunk || !AudioDevice::Mixing() || _file.empty()) {
        return true;
    }
    _chunk = Mix_LoadWAV(_file.string().c_str());
    if (!_chunk) {
        Log::Error("Audio clip " + _file.string() + ": " + Mix_GetError());
        return false;
    }
    return true;
}

void AudioClip::UnloadAudioData() {
    if (_chunk) {
        // Freeing halts the channels still playing it, so none reads freed samples.
        Mix_FreeChunk(_chunk);
        _chunk = nullptr;
    }
}

Mix_Chunk* AudioClip::Chunk() {
    LoadAudioData();
    return _chunk;
}

}  // namespace engine
