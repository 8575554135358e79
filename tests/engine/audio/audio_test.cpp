// Mixer groups, WAV clips and sources, on a machine without sound and on SDL's dummy driver.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Checks the sound classes from the bottom up: a mixer turns a volume in decibels into a gain, a
// clip takes its length from WAV bytes, and a source plays clips through a mixer group. WAV files
// are built in memory so that single header fields can be made wrong. The source test runs on a
// manual clock, first without a device and then on SDL's dummy driver, and that order matters
// because the device and the named mixers are shared by the whole process.
TEST(AudioMixerTest, VolumeStaysBetweenTheFloorAndTheCeiling) {
    const float inf = std::numeric_limits<float>::infinity();
    // Gain is 10 to the power of dB / 20: -20 gives 0.1 and 20 gives 10. Values are held between
    // -80 and 20, the floor counts as silence with gain 0, and NaN falls to the floor instead of
    // reaching the gain.
    const struct {
        float Set;
        float Read;
        float Gain;
    } cases[] = {
        {0.f, 0.f, 1.f},
        {-6.0206f, -6.0206f, 0.5f},
        {-20.f, -20.f, 0.1f},
        {-80.f, -80.f, 0.f},
        {-200.f, -80.f, 0.f},
        {-inf, -80.f, 0.f},
        {std::nanf(""), -80.f, 0.f},
        {inf, 20.f, 10.f},
    };
    AudioMixer mixer("test");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        ASSERT_TRUE(mixer.SetFloat("Volume", c.Set));
        // Starts at a value no case expects, so a GetFloat that returned true without writing
        // would be noticed.
        float v = 1;
        ASSERT_TRUE(mixer.GetFloat("Volume", v));
        EXPECT_FLOAT_EQ(v, c.Read);
        EXPECT_NEAR(mixer.Gain(), c.Gain, 1e-4f);
    }
    float v = 0;
    // Volume is matched by exact spelling, case included, and an unknown name is refused by the
    // return value.
    EXPECT_FALSE(mixer.SetFloat("Pitch", 1.f));
    EXPECT_FALSE(mixer.GetFloat("volume", v));
    EXPECT_EQ(&AudioMixer::Named("Sfx"), &AudioMixer::Named("Sfx"));
    EXPECT_NE(&AudioMixer::Named("Sfx"), &AudioMixer::Named("Sounds"));
}

// Builds a mono 16-bit WAV, so the sample rate is half the byte rate. The size declared for the
// data chunk and the bytes really appended are separate arguments, which lets a test declare more
// than it supplies.
std::string Wav(uint16_t format, uint32_t bytesPerSecond, uint32_t dataSize, size_t dataBytes) {
    // Lowest byte first, as RIFF requires: 500 becomes F4 01 00 00.
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v & 255), char(v >> 8)}; };
    std::string fmt = le16(format) + le16(1) + le32(bytesPerSecond / 2) + le32(bytesPerSecond) + le16(2) + le16(16);
    // The LIST chunk holds 3 bytes and a padding byte its size does not count, since RIFF chunks
    // start at even offsets. A reader that skips only 3 bytes misses the fmt chunk by one.
    std::string body = "WAVE" + std::string("LIST") + le32(3) + "abc" + '\0' + "fmt " + le32(16) + fmt + "data" +
                       le32(dataSize) + std::string(dataBytes, '\0');
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

TEST(AudioClipTest, LengthComesFromTheHeaderAndBadFilesAreRefused) {
    EXPECT_FLOAT_EQ(WavLength(Wav(1, 1000, 500, 500)), 0.5f);  // after an odd-sized chunk
    // Each entry breaks one thing. A zero byte rate would mean dividing by zero, and the cut at 30
    // bytes falls inside the size field of the fmt chunk, which starts at byte 24.
    const struct {
        const char* Name;
        std::string Bytes;
    } bad[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + Wav(1, 1000, 500, 500).substr(4)},
        {"not PCM", Wav(3, 1000, 500, 500)},
        {"data past the end", Wav(1, 1000, 5000, 500)},
        {"no rate", Wav(1, 0, 500, 500)},
        {"cut in the header", Wav(1, 1000, 500, 500).substr(0, 30)},
    };
    for (const auto& b : bad) {
        // Failure is a negative length, so zero would not pass as a refusal.
        EXPECT_LT(WavLength(b.Bytes), 0.f) << b.Name;
    }
    LogCapture log;
    EXPECT_EQ(AudioClip::Load("/nonexistent/sound.wav"), nullptr);
    EXPECT_TRUE(log.Contains("/nonexistent/sound.wav"));
    auto music = AudioClip::Load(std::string(CLANQOR_ASSETS_DIR) + "/audio/music_menu.wav");
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->Length(), 4.8f, 1e-3f);
    EXPECT_EQ(music->Name(), "music_menu");
}

// The clock is declared before the world because the world is constructed with it.
struct AudioSourceTest : ::testing::Test {
    ManualClock clock;
    World world{clock, 1};
    AudioSource& Source(const char* name) { return world.CreateGameObject(name).AddComponent<AudioSource>(); }
    void Seconds(double s) { world.RunFor(s, 0.05); }
};

// Both in one test: the device is the process's, and each attempt to open it reports once.
TEST_F(AudioSourceTest, SilentWithoutADeviceAndMixedOnTheDummyDriver) {
    auto effect = AudioClip::Silent("beep", 0.5f);
    {
        SCOPED_TRACE("no device");
        LogCapture log;
        AudioSource& a = Source("a");
        AudioSource& b = Source("b");
        a.Clip = effect;
        a.Play();
        b.Clip = effect;
        b.Loop = true;
        b.Play();
        b.PlayOneShot(effect);
        EXPECT_TRUE(a.IsPlaying());
        EXPECT_EQ(b.OneShotsPlaying(), 1u);
        // Three plays without a device still give one warning, so a silent machine does not fill
        // the log.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains("no audio device"));
        // Past the 0.5 s of the clip: the plain play and the one-shot run out by game time even
        // though nothing is mixed, and the loop goes on.
        Seconds(0.6);
        EXPECT_FALSE(a.IsPlaying());  // its length is over
        EXPECT_TRUE(b.IsPlaying());   // a loop plays on
        EXPECT_EQ(b.OneShotsPlaying(), 0u);
        b.GetGameObject().SetActive(false);
        EXPECT_FALSE(b.IsPlaying());  // disabled sources stop
        a.Clip = nullptr;
        a.Play();
        EXPECT_FALSE(a.IsPlaying());
    }
    {
        SCOPED_TRACE("dummy driver");
        // Must be set before the device opens, because SDL picks its driver when audio is
        // initialised.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        LogCapture log;
        ASSERT_TRUE(AudioDevice::Open());
        EXPECT_TRUE(AudioDevice::Mixing());
        EXPECT_TRUE(log.Contains("dummy audio driver"));
        auto click = AudioClip::LoadResource("ui_click");
        auto music = AudioClip::LoadResource("music_menu");
        ASSERT_TRUE(click && music);
        AudioSource& s = Source("music");
        s.OutputAudioMixerGroup = &AudioMixer::Named("Sounds");
        s.Clip = music;
        s.Loop = true;
        s.Play();
        EXPECT_TRUE(music->AudioDataLoaded());
        EXPECT_TRUE(s.IsPlaying());
        for (int i = 0; i < 3; ++i) s.PlayOneShot(click, 0.5f);
        // Counts starts, not sounds still playing, so the check does not depend on how long the
        // click lasts.
        EXPECT_EQ(s.OneShotsStarted(), 3u);
        s.SetVolume(std::nanf(""));
        EXPECT_EQ(s.Volume(), 0.f);
        AudioMixer::Named("Sounds").SetFloat("Volume", -80.f);
        Seconds(0.1);
        EXPECT_TRUE(s.IsPlaying());  // silent at the floor, but still playing
        s.Stop();
        EXPECT_FALSE(s.IsPlaying());
        // Restarting takes a fresh voice; the old one's channel is no longer ours.
        s.Play();
        EXPECT_TRUE(s.IsPlaying());
        // Dropping the samples has to end the playback that reads them.
        music->UnloadAudioData();
        EXPECT_FALSE(s.IsPlaying());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        // The named mixer outlives this test, so its volume is put back for whatever uses the
        // group next.
        AudioMixer::Named("Sounds").SetFloat("Volume", 0.f);
        AudioDevice::Close();
        EXPECT_FALSE(AudioDevice::Mixing());
    }
}

}  // namespace
}  // namespace engine
