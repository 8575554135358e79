// Background music across scenes: one source, newcomers handing over their clip, the fade-in.

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "frontend/music_manager.h"
#include "tests/frontend/frontend_fixture.h"

namespace frontend {
namespace {

// Runs the music object through frames of a test world and reads back the static Instance, the
// source and the start count. Bring builds a waking object with a source and a manager, Frames
// lets the world act on it, and MusicSources tells how many managers are left. Instance is static
// and shared by all managers, so the table test calls Restart before each case brings its first
// object.
struct MusicManagerTest : FrontendFixture {
    std::shared_ptr<engine::AudioClip> menu = engine::AudioClip::Silent("menu", 30.f);
    std::shared_ptr<engine::AudioClip> arena = engine::AudioClip::Silent("arena", 30.f);

    // As a scene brings it: its values are in place before the object wakes.
    MusicManager& Bring(const std::string& name, std::shared_ptr<engine::AudioClip> clip) {
        engine::GameObject& o = world->CreateGameObject(name);
        o.SetActive(false);
        o.AddComponent<engine::AudioSource>();
        auto& music = o.AddComponent<MusicManager>();
        music.Clip = std::move(clip);
        o.SetActive(true);
        return music;
    }
    // Counts objects rather than components, and passes over those marked destroyed, because the
    // world can still list them.
    size_t MusicSources() const {
        size_t n = 0;
        for (size_t i = 0; i < world->ObjectCount(); ++i) {
            engine::GameObject& o = world->ObjectAt(i);
            if (!o.IsDestroyed() && o.GetComponent<MusicManager>()) ++n;
        }
        return n;
    }
};

TEST_F(MusicManagerTest, ANewcomerSwitchesTheMusicOnlyWhenItBringsAnotherClip) {
    const struct {
        const char* Name;
        std::shared_ptr<engine::AudioClip> NewcomerClip;
        std::shared_ptr<engine::AudioClip> Playing;
        // Total starts of the first manager, its own first start included: 2 means the music was
        // switched once, 1 that it played on without a restart.
        uint64_t Starts;
    } cases[] = {
        {"another clip", arena, arena, 2},
        {"the same clip", menu, menu, 1},
        {"no clip", nullptr, menu, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        MusicManager& first = Bring("first", menu);
        Frames(1);
        ASSERT_EQ(MusicManager::Instance, &first);
        ASSERT_TRUE(first.AudioSource->IsPlaying());

        Bring("newcomer", c.NewcomerClip);
        Frames(1);

        EXPECT_EQ(MusicManager::Instance, &first);
        EXPECT_EQ(first.AudioSource->Clip, c.Playing);
        EXPECT_TRUE(first.AudioSource->IsPlaying());
        EXPECT_TRUE(first.AudioSource->Loop);
        EXPECT_EQ(first.Starts(), c.Starts);
        EXPECT_EQ(MusicSources(), 1u);
    }
}

TEST_F(MusicManagerTest, MusicFadesInAtATenthPerSecondAfterAManualStart) {
    MusicManager& music = Bring("music", menu);
    Frames(1);
    music.StartMusicManually();
    EXPECT_EQ(music.AudioSource->Volume(), 0.f);
    EXPECT_TRUE(music.AudioSource->IsPlaying());
    // 50 frames for 5 s make 0.1 s a frame, so the volume rises by 0.01 a frame; the tolerance of
    // 0.02 allows for two frames more or less.
    Frames(50);  // 5 s
    EXPECT_NEAR(music.AudioSource->Volume(), 0.5f, 0.02f);
    // 110 frames are 11 s, which would give 1.1 at this rate, so the exact 1 below shows that the
    // fade stops at full volume.
    Frames(60);
    EXPECT_EQ(music.AudioSource->Volume(), 1.f);
}

TEST_F(MusicManagerTest, MusicDestroyStopsAndRemovesTheMusic) {
    MusicManager& music = Bring("music", menu);
    Frames(1);
    // Kept in a local because Instance is null after MusicDestroy; it is read only before the next
    // frame, by which the object is gone.
    engine::AudioSource* source = music.AudioSource;
    MusicManager::MusicDestroy();
    EXPECT_EQ(MusicManager::Instance, nullptr);
    EXPECT_FALSE(source->IsPlaying());
    Frames(1);
    EXPECT_EQ(MusicSources(), 0u);
    MusicManager::MusicDestroy();  // nothing left: nothing happens
}

}  // namespace
}  // namespace frontend
