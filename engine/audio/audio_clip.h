#pragma once
// A sound in a WAV file. Its length is read from the file's header when the clip is made; the
// samples are decoded only while a device mixes and someone plays it, and can be let go again.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    // Null, with the file and the reason in the log, when the file is missing or not a PCM WAV.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
    // The shipped sound of that name (assets/audio/<name>.wav).
    static std::shared_ptr<AudioClip> LoadResource(std::string_view name);
    // A clip of that length and no samples (for tests and for silence).
    static std::shared_ptr<AudioClip> Silent(std::string name, float lengthSeconds);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }

    // Decodes the samples when a device mixes; true when they are ready (or nothing mixes).
    bool LoadAudioData();
    void UnloadAudioData();
    bool AudioDataLoaded() const { return _chunk != nullptr; }
    // The decoded samples, loading them first; null when nothing mixes or decoding failed.
    Mix_Chunk* Chunk();

private:
    AudioClip(std::string name, std::filesystem::path file, float length);

    std::string _name;
    std::filesystem::path _file;
    float _length = 0.f;
    Mix_Chunk* _chunk = nullptr;
};

// Seconds of sound in a PCM WAV image; negative when the bytes are not one.
float WavLength(const std::string& bytes);

}  // namespace engine
