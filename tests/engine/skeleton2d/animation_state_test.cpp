#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/skeleton.h"
#include "tests/engine/skeleton2d/skeleton_fixture.h"

namespace engine::skeleton2d {
namespace {

using testing::DataBuilder;

// Two bones, animations that turn them, and a log of the state's notices.
class StateFixture : public ::testing::Test {
public:
    void SetUp() override {
        int root = b.Bone("root", -1, 0, 0);
        arm = b.Bone("arm", root, 0, 0);
        leg = b.Bone("leg", root, 0, 0);
        b.Turn("wave", arm, 90, 1.0F);
        b.Turn("kick", leg, 60, 0.5F);
        b.Turn("flap", arm, -90, 2.0F);
        stateData = std::make_shared<AnimationStateData>(b.data);
        state = std::make_unique<AnimationState>(stateData);
        skeleton = std::make_unique<Skeleton>(b.data);
        state->AddListener([this](TrackEvent type, const TrackEntryRef& entry, const Event*) {
            static const char* kNames[] = {"start", "interrupt", "end", "complete", "dispose", "event"};
            notices.push_back(std::string(kNames[static_cast<int>(type)]) + " " +
                              std::to_string(entry->trackIndex) + " " + entry->animation->Name());
        });
    }
    float Angle(int bone) {
        state->Apply(*skeleton);
        return skeleton->Bones()[static_cast<size_t>(bone)].rotation;
    }
    const Animation& Anim(const char* name) { return *b.data->FindAnimation(name); }

    DataBuilder b;
    int arm = 0, leg = 0;
    std::shared_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
    std::unique_ptr<Skeleton> skeleton;
    std::vector<std::string> notices;
};

TEST_F(StateFixture, QueuedAnimationsFollowInTurn) {
    state->SetAnimation(0, "wave", false);
    state->AddAnimation(0, "flap", true, 0.0F);    // after one pass of "wave"
    state->AddAnimation(0, "kick", false, 0.25F);  // a quarter second after "flap" starts
    EXPECT_EQ(notices, (std::vector<std::string>{"start 0 wave"}));
    state->Update(0.5F);
    EXPECT_NEAR(Angle(arm), 45.0F, 1e-3F);
    state->Update(0.6F);  // 0.1 s into "flap"
    EXPECT_EQ(state->GetCurrent(0)->animation->Name(), "flap");
    EXPECT_NEAR(state->GetCurrent(0)->trackTime, 0.1F, 1e-4F);
    EXPECT_NEAR(Angle(arm), -4.5F, 1e-3F);
    state->Update(0.2F);
    EXPECT_EQ(state->GetCurrent(0)->animation->Name(), "kick");
    EXPECT_EQ(notices,
              (std::vector<std::string>{"start 0 wave", "complete 0 wave", "interrupt 0 wave", "end 0 wave",
                                        "dispose 0 wave", "start 0 flap", "interrupt 0 flap", "end 0 flap",
                                        "dispose 0 flap", "start 0 kick"}));
    // Setting a track drops its queue.
    state->AddAnimation(0, "wave", false, 0.0F);
    notices.clear();
    state->SetAnimation(0, "flap", false);
    EXPECT_EQ(notices.front(), "dispose 0 wave");
    EXPECT_EQ(state->GetCurrent(0)->next, nullptr);
}

TEST_F(StateFixture, MixingCrossFadesAndLayersGoOverLowerTracks) {
    stateData->SetMix(Anim("wave"), Anim("flap"), 0.5F);
    state->SetAnimation(0, "wave", true);
    state->Update(0.5F);
    state->SetAnimation(0, "flap", true);
    EXPECT_NEAR(Angle(arm), 45.0F, 1e-3F);  // not mixed yet: all "wave"
    state->Update(0.25F);
    // Half mixed: "wave" (at 67.5) fades to half over the setup pose, then "flap" (at -11.25)
    // comes in half way over that.
    EXPECT_NEAR(Angle(arm), 33.75F + (-11.25F - 33.75F) * 0.5F, 1e-2F);
    state->Update(0.25F);
    EXPECT_EQ(state->GetCurrent(0)->mixingFrom, nullptr);
    EXPECT_NEAR(Angle(arm), -22.5F, 1e-3F);

    // A higher track poses over what track 0 left; half its alpha goes half way.
    auto kick = state->SetAnimation(1, "kick", false);
    auto wave = state->SetAnimation(2, "wave", false);
    wave->alpha = 0.5F;
    state->Update(0.5F);
    EXPECT_NEAR(Angle(leg), 60.0F, 1e-3F);
    EXPECT_NEAR(Angle(arm), -45.0F + (45.0F + 45.0F) * 0.5F, 1e-2F);
    (void)kick;
}

TEST_F(StateFixture, EmptyAnimationsMixOutAndClearStopsAtOnce) {
    state->SetAnimation(0, "kick", true);
    state->SetAnimation(1, "wave", false);
    state->Update(1.0F);
    EXPECT_NEAR(Angle(arm), 90.0F, 1e-3F);
    auto empty = state->SetEmptyAnimation(1, 0.4F);
    EXPECT_TRUE(empty->IsEmptyAnimation());
    state->Update(0.2F);  // half way back to the pose of track 0 (setup: 0)
    EXPECT_NEAR(Angle(arm), 45.0F, 1e-3F);
    state->Update(0.2F);
    EXPECT_NEAR(Angle(arm), 0.0F, 1e-3F);

    state->SetAnimation(1, "wave", false);
    state->Update(0.5F);
    notices.clear();
    state->ClearTrack(1);
    EXPECT_EQ(state->GetCurrent(1), nullptr);
    EXPECT_NEAR(Angle(arm), 0.0F, 1e-3F);
    EXPECT_EQ(notices, (std::vector<std::string>{"end 1 wave", "dispose 1 wave"}));
    state->ClearTrack(5);  // a track never used
    state->ClearTracks();
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    EXPECT_THROW(state->SetAnimation(0, "no such", true), std::invalid_argument);
    EXPECT_THROW(state->SetAnimation(-1, "wave", true), std::invalid_argument);
}

TEST_F(StateFixture, AStartListenerMayCallBackIntoTheState) {
    // On every start on track 0 the listener fills tracks 1 and 2 (one of them new), and clears
    // track 3; its own calls raise notices that come after the one being handed out.
    state->SetAnimation(3, "kick", true);
    notices.clear();
    state->AddListener([this](TrackEvent type, const TrackEntryRef& entry, const Event*) {
        if (type == TrackEvent::Start && entry->trackIndex == 0) {
            state->AddAnimation(1, "kick", true, 0.0F);
            state->SetAnimation(2, "flap", true);
            state->ClearTrack(3);
        }
    });
    state->SetAnimation(0, "wave", true);
    EXPECT_EQ(notices, (std::vector<std::string>{"start 0 wave", "start 1 kick", "start 2 flap", "end 3 kick",
                                                 "dispose 3 kick"}));
    EXPECT_EQ(state->TrackCount(), 4U);
    EXPECT_EQ(state->GetCurrent(1)->animation->Name(), "kick");
    EXPECT_EQ(state->GetCurrent(3), nullptr);
    // A start that comes out of an update (a queued entry) is handled the same way.
    state->AddAnimation(0, "flap", false, 0.0F);
    state->Update(1.0F);
    EXPECT_EQ(state->GetCurrent(0)->animation->Name(), "flap");
    EXPECT_EQ(state->GetCurrent(1)->next->animation->Name(), "kick");  // queued again behind the loop
}

}  // namespace
}  // namespace engine::skeleton2d
