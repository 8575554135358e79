// Blending, mystic marks and the creature builder's rules on small hand-made skeletons.

#include <gtest/gtest.h>

#include "creature/animation_blending.h"
#include "creature/mystic_marks.h"
#include "creature/vorpel_builder_controller.h"
#include "creature/vorpel_inspection_platform.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "tests/creature/creature_model_sets.h"

namespace creature {
namespace {

namespace s2d = engine::skeleton2d;

// Checks the rules for overlay blending, id marks, combo values, part placement, colours and mouse
// inspection on data written in the tests themselves. Skeletons are built in memory with one root
// bone, bare named animations and slots, and a default skin that the mark tests then fill. The
// blending test ties such a skeleton to an animation state whose start events reach the blending
// handler, then reads each track's queue as text. The builder tests pass in a tiny catalogue or
// place components in a world on a manual clock. Several tests walk a table of cases, and row
// order counts where one object lives through them.
std::shared_ptr<s2d::SkeletonData> DataWith(const std::vector<std::string>& animations,
                                            const std::vector<std::string>& slots = {}) {
    auto data = std::make_shared<s2d::SkeletonData>();
    data->bones.push_back({});
    data->bones[0].name = "root";
    for (const auto& name : animations) {
        // The animations have no timelines, because the tests look only at which name sits on
        // which track and never at a pose.
        data->animations.push_back(
            std::make_unique<s2d::Animation>(name, std::vector<std::unique_ptr<s2d::Timeline>>{}, 1.0F));
    }
    data->skins.push_back(std::make_unique<s2d::Skin>("default"));
    // A plain pointer into the skin that `skins` owns. It stays valid when more skins are added,
    // since the vector moves the owning pointers and not the skin itself.
    data->defaultSkin = data->skins[0].get();
    for (const auto& name : slots) {
        s2d::SlotData s;
        // Taken before the push, so the index equals the slot's position. The skin files its
        // attachments under this number, and a wrong one would make the lookups miss.
        s.index = static_cast<int>(data->slots.size());
        s.name = name;
        data->slots.push_back(s);
    }
    return data;
}

// Every attachment a mark could ask for, in every slot.
void AddMarkAttachments(s2d::SkeletonData& data) {
    for (const auto& slot : data.slots) {
        for (const char* suffix : {"", "-flipx"}) {
            for (int d = 0; d < 10; ++d) {
                // For d = 3 this gives "body-id-03-beast" and "body-id-03-beast-flipx". As each
                // slot holds all ten digits both ways round, a mark put in the wrong slot shows up
                // as a wrong name and not as a missing attachment.
                std::string name = "body-id-0" + std::to_string(d) + "-beast" + suffix;
                data.skins[0]->SetAttachment(slot.index, name, std::make_shared<s2d::RegionAttachment>(name));
            }
        }
        // The class mark has no "-flipx" form, so a flipped creature is expected to show the same
        // name as an unflipped one.
        data.skins[0]->SetAttachment(slot.index, "body-class-beast",
                                     std::make_shared<s2d::RegionAttachment>("body-class-beast"));
    }
}

// An animation state wired to the blending handler as on a live creature. The listener keeps a
// pointer to this object, so it must stay where it was built and not be copied or moved.
struct Blended {
    explicit Blended(std::shared_ptr<s2d::SkeletonData> d, BlendSurface surface)
        : data(std::move(d)), stateData(std::make_shared<s2d::AnimationStateData>(data)), state(stateData) {
        state.AddListener(
            [this, surface](s2d::TrackEvent type, const s2d::TrackEntryRef& entry, const s2d::Event*) {
                // Only starts are passed on. The handler gets the state itself, so it can change
                // the overlay tracks from within the event, and it reads and writes `isIdle` to
                // know whether track 0 was idle before.
                if (type == s2d::TrackEvent::Start) {
                    AnimationBlending::HandleEvent(state, *data, *entry, surface, isIdle);
                }
            });
    }
    // Writes a track as its current animation followed by the queued ones, as in "walk > run". A
    // dash means the track has no entry at all, which differs from "<empty>", where the empty
    // animation is playing to fade something out.
    std::string On(int track) {
        auto e = state.GetCurrent(track);
        if (!e) {
            return "-";
        }
        std::string name = e->animation->Name();
        for (auto n = e->next; n; n = n->next) {
            name += " > " + n->animation->Name();
        }
        return name;
    }
    // Members are initialised in the order they are declared: `stateData` reads `data`, and
    // `state` reads `stateData`, so these three must keep their order.
    std::shared_ptr<s2d::SkeletonData> data;
    std::shared_ptr<s2d::AnimationStateData> stateData;
    s2d::AnimationState state;
    // Carried from one start event to the next. It is what lets the interface ignore a repeated
    // idle and a change between two animations that are not idle.
    bool isIdle = false;
};

TEST(AnimationBlending, IdleOverlaysFollowTrackZero) {
    // Overlays for the body, the ear and the tail only.
    auto data = DataWith({"action/idle/normal", "walk", "action/mix/ear-animation",
                          "action/mix/normal-body-animation", "action/mix/normal-ear-animation",
                          "action/mix/normal-tail-animation"});
    // Both surfaces go through the same calls on a fresh state. Time is never advanced, so queued
    // overlays stay queued and the whole history of a track can be read.
    for (BlendSurface surface : {BlendSurface::World, BlendSurface::Interface}) {
        SCOPED_TRACE(surface == BlendSurface::World ? "world" : "interface");
        Blended b(data, surface);
        AnimationBlending::Start(b.state, *data);
        EXPECT_EQ(b.On(3), "action/mix/ear-animation");  // started at once on the empty track
        EXPECT_EQ(b.On(1), "-");
        b.state.SetAnimation(0, "walk", true);  // not idle: nothing to switch off yet on the interface
        b.state.SetAnimation(0, "action/idle/normal", true);
        EXPECT_TRUE(b.isIdle);
        // Track 1 holds the body overlay, 2 the back, 3 the ear and 6 the tail. The world queues
        // an overlay behind an empty animation, while on the interface it starts at once if the
        // track is free.
        EXPECT_EQ(b.On(1), surface == BlendSurface::World ? "<empty> > action/mix/normal-body-animation"
                                                          : "action/mix/normal-body-animation");
        // On the world, "walk" had faded the start overlay out already.
        EXPECT_EQ(b.On(3), surface == BlendSurface::World
                               ? "<empty> > action/mix/normal-ear-animation"
                               : "action/mix/ear-animation > action/mix/normal-ear-animation");
        EXPECT_EQ(b.On(6), surface == BlendSurface::World ? "<empty> > action/mix/normal-tail-animation"
                                                          : "action/mix/normal-tail-animation");
        EXPECT_EQ(b.On(2), "-");                              // no back overlay in this skeleton
        b.state.SetAnimation(0, "action/idle/normal", true);  // idle again
        // The world queues the overlay once more for the repeated idle. The interface sees that it
        // is idle already and leaves the track alone.
        EXPECT_EQ(b.On(1), surface == BlendSurface::World ? "<empty> > action/mix/normal-body-animation > "
                                                            "action/mix/normal-body-animation"
                                                          : "action/mix/normal-body-animation");
        b.state.SetAnimation(0, "walk", true);
        EXPECT_FALSE(b.isIdle);
        // Leaving idle ends the overlays in two ways: the world fades to the empty animation over
        // 0.1 seconds, dropping the queue, and the interface clears the tracks outright.
        if (surface == BlendSurface::World) {
            ASSERT_NE(b.state.GetCurrent(1), nullptr);
            EXPECT_TRUE(b.state.GetCurrent(1)->IsEmptyAnimation());
            EXPECT_FLOAT_EQ(b.state.GetCurrent(1)->mixDuration, 0.1F);
        } else {
            EXPECT_EQ(b.On(1), "-");
            EXPECT_EQ(b.On(3), "-");
        }
        EXPECT_EQ(b.On(0), "walk");  // track 0 is never touched
    }
}

TEST(MysticMarks, DigitsGoRightToLeftAndMirrorWhenFlipped) {
    struct Case {
        std::vector<std::string> slots;
        bool flipped;
        // An empty text stands for a slot without an attachment, and "x" for one that must keep
        // what it had before the call.
        std::vector<std::string> want;  // attachment per slot, in the order of `slots`
    };
    const std::vector<std::string> all = {"body-class", "body-id-a", "body-id-b", "body-id-c",
                                          "body-id-d",  "body-id-e", "body-id-f"};
    // The padded id starts with blanks, and these clear slots too. Unflipped, the text runs from f
    // down to a: f and e are blank, then d, c and b take 1, 2 and 3. Flipped, it runs from a
    // upwards: a and b are blank, then c, d and e take 1, 2 and 3.
    const Case cases[] = {
        {all,
         false,
         {"body-class-beast", "", "body-id-03-beast", "body-id-02-beast", "body-id-01-beast", "", ""}},
        {all,
         true,
         {"body-class-beast", "", "", "body-id-01-beast-flipx", "body-id-02-beast-flipx",
          "body-id-03-beast-flipx", ""}},
        // Only f to c: unflipped four places are set; flipped stops at once at the missing a.
        {{"body-id-c", "body-id-d", "body-id-e", "body-id-f"},
         false,
         {"body-id-02-beast", "body-id-01-beast", "", ""}},
        {{"body-id-c", "body-id-d", "body-id-e", "body-id-f"}, true, {"x", "x", "x", "x"}},
    };
    for (const Case& c : cases) {
        auto data = DataWith({}, c.slots);
        AddMarkAttachments(*data);
        s2d::Skeleton skeleton(data);
        for (auto& slot : skeleton.Slots()) {
            // Each slot starts with a 9, a digit that "123" lacks, so a cleared slot, a newly set
            // one and an untouched one can be told apart.
            slot.attachment = data->skins[0]->GetAttachment(slot.Data().index, "body-id-09-beast");
        }
        MysticMarks::SyncId(skeleton, "beast", Vorpel2dBuilder::PadVorpelId("123"), c.flipped);
        for (size_t i = 0; i < c.slots.size(); ++i) {
            const s2d::Attachment* a = skeleton.Slots()[i].attachment;
            std::string got = a == nullptr ? "" : a->Name();
            std::string want = c.want[i] == "x" ? "body-id-09-beast" : c.want[i];  // untouched
            EXPECT_EQ(got, want) << c.slots[i] << (c.flipped ? " flipped" : "");
        }
    }
}

TEST(MysticMarks, SyncsFlippedFirstThenFollowsTheSignOfTheScale) {
    struct Step {
        bool isStarted, isFlipped;
        float scaleX;
        bool sync, flipped;
    };
    // Each row is a call of its own with its state given, and nothing carries over. The first
    // three rows follow the opening frames of a creature that is not mirrored.
    const Step steps[] = {
        {false, false, 1, true, true},   // first frame: synced as flipped
        {true, true, 1, true, false},    // next frame, not mirrored: synced again unflipped
        {true, false, 1, false, false},  // then only on a change of sign
        {true, false, -1, true, true},
        {false, true, -1, false, true},  // mirrored from the start: the first sync stays
    };
    for (const Step& s : steps) {
        // Reset for each row. The last row expects true although no sync is wanted, so the
        // function must report the side even when it asks for nothing.
        bool flipped = false;
        EXPECT_EQ(MysticMarks::Wanted(s.isStarted, s.isFlipped, s.scaleX, flipped), s.sync);
        EXPECT_EQ(flipped, s.flipped);
    }
}

TEST(VorpelBuilder, ComboValuesSplitIntoRaceAndNumber) {
    struct Case {
        const char* value;
        std::optional<std::pair<std::string, std::string>> want;
    };
    // The first piece is the race, and the second and third together make the number. A fourth
    // piece is dropped, so "a-b-c-d" gives "a" and "b-c", while a value without a dash gives
    // nothing.
    const Case cases[] = {{"beast-23", std::make_pair("beast", "23")},
                          {"beast-50-mystic", std::make_pair("beast", "50-mystic")},
                          {"a-b-c-d", std::make_pair("a", "b-c")},
                          {"beast", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        auto part = SplitComboValue(c.value);
        // This has to stop the test on a mismatch, since the lines below read `c.want` whenever a
        // part was returned.
        ASSERT_EQ(part.has_value(), c.want.has_value()) << c.value;
        if (part) {
            EXPECT_EQ(part->race, c.want->first);
            EXPECT_EQ(part->number, c.want->second);
        }
    }
    // Names are matched exactly: "ears" is a part type, while the singular "ear" is another key of
    // the same combo and is refused.
    for (const char* key : {"ears", "back", "horn", "mouth", "eyes", "tail"}) {
        EXPECT_TRUE(CheckForType(key));
    }
    for (const char* key : {"ear", "body", "body-class", "body-id"}) {
        EXPECT_FALSE(CheckForType(key));
    }
}

using creature::testing::BodiesDb;
using creature::testing::PartsDb;

TEST(VorpelBuilder, PlacesPaintsAndOutlinesEachPart) {
    // A model is found by race, then number, then part type: "beast-23" under the key "horn" leads
    // to "horn-model". Bodies have a list of their own, where "body-round" is looked up as
    // "round".
    PartsDb parts{{{"beast",
                    {{"23", {{"horn", "horn-model"}}},
                     {"03", {{"eyes", "eyes-model"}}},
                     {"13", {{"mouth", "mouth-model"}}},
                     {"43", {{"back", "back-model"}}}}}}};
    BodiesDb bodies{{{"round", "round-model"}, {"summer", "summer-model"}}};
    // The tail has no value and is left out like the ears, so five parts remain: back, body, eyes,
    // horn and mouth.
    mixer::AdultCombo combo{{"back", "beast-43"},   {"body", "body-round"},  {"ears", "beast-33"},
                            {"eyes", "beast-03"},   {"horn", "beast-23"},    {"mouth", "beast-13"},
                            {"tail", std::nullopt}, {"body-class", "beast"}, {"ear", "beast-33"},
                            {"body-id", "  123"}};
    auto plan = VorpelBuilderController::PlanParts(combo, std::string("AABBCC"), std::string("112233"),
                                                   OutlineType::NORMAL, parts, bodies);
    // Ears have no model in this catalogue; "ear", "body-class" and "body-id" are never placed.
    ASSERT_EQ(plan.size(), 5U);
    struct Want {
        const char* holder;
        const char* model;
        std::optional<std::string> primary;
        OutlineType outline;
    };
    // Compared with the plan index by index, so the order is checked too. Eyes take no colour, and
    // eyes and mouth get an outline type of their own even though NORMAL was asked for.
    const Want want[] = {{"Back", "back-model", "AABBCC", OutlineType::NORMAL},
                         {"Body", "round-model", "AABBCC", OutlineType::NORMAL},
                         {"Eyes", "eyes-model", std::nullopt, OutlineType::MOUTH_EYES},
                         {"Horns", "horn-model", "AABBCC", OutlineType::NORMAL},
                         {"Mouth", "mouth-model", "AABBCC", OutlineType::MOUTH_EYES}};
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].holder, want[i].holder);
        EXPECT_EQ(plan[i].model, want[i].model);
        EXPECT_EQ(plan[i].primary, want[i].primary) << plan[i].key;
        EXPECT_EQ(plan[i].outline, want[i].outline) << plan[i].key;
    }
    // A summer creature's mouth is painted F3EDED; without an outline nothing is outlined.
    combo.Set("body", std::string("body-summer"));
    // AABBCC is still passed in, so F3EDED on the mouth shows that the body's value overrides the
    // record. The shaded colour stays the record's 112233.
    plan = VorpelBuilderController::PlanParts(combo, std::string("AABBCC"), std::string("112233"),
                                              OutlineType::NONE, parts, bodies);
    for (const auto& p : plan) {
        EXPECT_EQ(p.outline, OutlineType::NONE);
        if (p.key == "mouth") {
            EXPECT_EQ(p.primary, "F3EDED");
            EXPECT_EQ(p.shaded, "112233");
        }
    }
    // No colour record: nothing is coloured, the outline is still given.
    plan = VorpelBuilderController::PlanParts(combo, std::nullopt, std::nullopt, OutlineType::NORMAL, parts,
                                              bodies);
    // The body is still the summer one here, so the special mouth colour must also be left out
    // when there is no record.
    for (const auto& p : plan) {
        EXPECT_FALSE(p.primary.has_value());
        EXPECT_NE(p.outline, OutlineType::NONE);
    }
}

TEST(VorpelBuilder, ColourRecordsAndTheInterfaceSpot) {
    auto colors = GeneResourceLoader::ParseColors(
        R"({"items": {"colors": [{"index": 0, "skin": 0, "class": "any", "color_value": -1, "primary1": "111111", "shaded2": "222222"},
                                  {"index": 1, "skin": 0, "class": "beast", "color_value": 3, "primary1": "AA0000", "shaded2": "550000"}]}})");
    // A record is matched on class and colour value, and the pair holds its `primary1` and
    // `shaded2`.
    EXPECT_EQ(GeneResourceLoader::FindColors(colors, "beast", 3),
              std::make_pair(std::string("AA0000"), std::string("550000")));
    // The record of class "any" does not serve as a fallback for a class that has none.
    EXPECT_EQ(GeneResourceLoader::FindColors(colors, "bug", 3), std::nullopt);
    // The JSON library's own exceptions do not derive from std::runtime_error, so the parser has
    // to raise this type itself when the list is missing.
    EXPECT_THROW(GeneResourceLoader::ParseColors("{}"), std::runtime_error);

    engine::ManualClock clock;
    engine::World world(clock, 1);
    auto& controller = world.CreateGameObject("builder").AddComponent<VorpelBuilderController>();
    controller.ScaleFactor = 0.5F;
    auto& spot = world.CreateGameObject("spot");
    // A built result (no skeleton data needed for the placement rule).
    Vorpel2dBuilderResult built;
    auto asset = std::make_shared<SkeletonDataAsset>();
    // The idle animation must exist by this name, because placing the graphic starts it looping on
    // track 0.
    asset->skeletonData = DataWith({"action/idle/normal"});
    asset->stateData = std::make_shared<s2d::AnimationStateData>(asset->skeletonData);
    built.skeletonDataAsset = asset;
    SkeletonGraphic* graphic = controller.SpawnSkeletonUi(built, spot, 200);
    ASSERT_NE(graphic, nullptr);
    // The size asked for times the controller's factor: 200 x 0.5 = 100.
    EXPECT_FLOAT_EQ(graphic->GetTransform().LocalScale().x, 100.0F);
    EXPECT_FLOAT_EQ(graphic->GetTransform().LocalScale().z, 0.0F);
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->animation->Name(), "action/idle/normal");
    EXPECT_TRUE(graphic->AnimationState()->GetCurrent(0)->loop);
    built.error = "GenerateAsset Failed";
    EXPECT_EQ(controller.SpawnSkeletonUi(built, spot, 200), nullptr);  // nothing placed from a failure
    // The one child is the graphic from the successful call, so the failed call left no empty
    // object behind.
    EXPECT_EQ(spot.GetTransform().ChildCount(), 1U);

    engine::LogCapture log;
    // The line break in the id is written as a question mark, which keeps the message on one log
    // line.
    EXPECT_EQ(controller.Assembly2DVorpel("7\n", "", spot, 200), nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[7?] genes not found!!!"}));

    // Holders of a new 3D creature, replaced by the next.
    engine::GameObject& first = controller.CreateNewVorpel();
    engine::GameObject& second = controller.CreateNewVorpel();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(controller.AssembledVorpel, &second);
    EXPECT_EQ(first.GetTransform().ChildCount(), 7U);
    // The controller's table of holders must point into the newest creature, or the next parts
    // would be hung on the one it replaced.
    EXPECT_EQ(&controller._parts.at("Horns")->GetTransform().Parent()->GetGameObject(), &second);
}

TEST(VorpelInspectionPlatform, TurnsRaisesAndZoomsWithTheMouse) {
    engine::ManualClock clock;
    engine::World world(clock, 1);
    auto& viewer = world.CreateGameObject("viewer").AddComponent<VorpelInspectionPlatform>();
    // Starts off the axis, at x = 3, so that the check at the end can see raising move it to 0
    // while z keeps its 2.
    viewer.GetTransform().SetLocalPosition({3.0F, 1.0F, 2.0F});
    struct Step {
        InspectionInput input;
        bool rotating;
        float turnX, y, fov;
    };
    // One viewer goes through all the rows, so the values add up. A mouse move of 4 turns it by -2
    // and the next one of 2 brings it to -3. Raising by 2 takes y from 1 to -1. Zooming by 100
    // stops at 60, and -5 then gives 55.
    const Step steps[] = {
        {{true, false, false, true, 4, 0, 0}, false, 0, 1, 40},      // pressed over the interface: no turn
        {{true, false, false, false, 4, 2, 0}, true, -2, 1, 40},     // pressed: turns at once
        {{false, false, true, false, 2, 2, 100}, true, -3, -1, 60},  // still turning; raised; zoom clamped
        {{false, true, false, false, 8, 0, -5}, false, -3, -1, 55},  // released
    };
    for (const Step& s : steps) {
        // The input is set by hand and Update called directly, without a world frame, so each row
        // is exactly one step.
        viewer.input = s.input;
        viewer.Update();
        EXPECT_EQ(viewer.rotating, s.rotating);
        EXPECT_FLOAT_EQ(viewer.turnX, s.turnX);
        EXPECT_FLOAT_EQ(viewer.GetTransform().LocalPosition().y, s.y);
        EXPECT_FLOAT_EQ(viewer.fieldOfView, s.fov);
    }
    EXPECT_FLOAT_EQ(viewer.GetTransform().LocalPosition().x, 0.0F);  // raising puts it on the axis
    EXPECT_FLOAT_EQ(viewer.GetTransform().LocalPosition().z, 2.0F);
}

}  // namespace
}  // namespace creature
