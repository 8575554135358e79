#pragma once
// Animations: timelines of keys that pose a skeleton at a time. Continuous timelines (rotate,
// translate, scale, shear, colour) blend from the current pose towards their value by alpha; keyed
// choices (attachments, draw order) apply while alpha is at least one half; events are collected.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton2d/skeleton_data.h"

namespace engine::skeleton2d {

// How the value moves from one key to the next.
class CurveSet {
public:
    void Resize(size_t keys);
    void SetLinear(size_t key);
    void SetStepped(size_t key);
    // A cubic from (0, 0) to (1, 1) with the control points (cx1, cy1) and (cx2, cy2).
    void SetBezier(size_t key, float cx1, float cy1, float cx2, float cy2);
    // The eased fraction between key and key + 1 for a time fraction in [0, 1].
    float Ease(size_t key, float fraction) const;

    enum class Kind : uint8_t { Linear, Stepped, Bezier };
    Kind KindOf(size_t key) const { return _kinds[key]; }
    const std::array<float, 4>& ControlsOf(size_t key) const { return _controls[key]; }

private:
    std::vector<Kind> _kinds;
    std::vector<std::array<float, 4>> _controls;
};

class Timeline {
public:
    virtual ~Timeline() = default;
    // time is inside the animation (already wrapped for a looping one).
    virtual void Apply(Skeleton& skeleton, float time, float alpha) const = 0;
    virtual float Duration() const = 0;
};

// Keys: time plus `Values` floats each.
template <size_t Values>
class CurveTimeline : public Timeline {
public:
    explicit CurveTimeline(size_t keys) : _times(keys), _values(keys) { _curves.Resize(keys); }
    void SetKey(size_t key, float time, std::array<float, Values> values) {
        _times[key] = time;
        _values[key] = values;
    }
    CurveSet& Curves() { return _curves; }
    const CurveSet& Curves() const { return _curves; }
    size_t KeyCount() const { return _times.size(); }
    float Duration() const override { return _times.empty() ? 0.0F : _times.back(); }

protected:
    // The values at time; false before the first key.
    bool Sample(float time, std::array<float, Values>& out) const;

private:
    std::vector<float> _times;
    std::vector<std::array<float, Values>> _values;
    CurveSet _curves;
};

// Angle added to the bone's setup rotation.
class RotateTimeline final : public CurveTimeline<1> {
public:
    RotateTimeline(size_t keys, int bone) : CurveTimeline(keys), boneIndex(bone) {}
    void Apply(Skeleton& skeleton, float time, float alpha) const override;
    int boneIndex;
};

enum class BoneChannel { Translate, Scale, Shear };

// Translate and shear add to the setup values; scale multiplies them.
class BoneTimeline final : public CurveTimeline<2> {
public:
    BoneTimeline(size_t keys, int bone, BoneChannel what)
        : CurveTimeline(keys), boneIndex(bone), channel(what) {}
    void Apply(Skeleton& skeleton, float time, float alpha) const override;
    int boneIndex;
    BoneChannel channel;
};

// The slot colour, as it stands.
class ColorTimeline final : public CurveTimeline<4> {
public:
    ColorTimeline(size_t keys, int slot) : CurveTimeline(keys), slotIndex(slot) {}
    void Apply(Skeleton& skeleton, float time, float alpha) const override;
    int slotIndex;
};

// Keys that each choose a value (an attachment, a draw order) rather than blend between two.
template <class Value>
class KeyedTimeline : public Timeline {
public:
    explicit KeyedTimeline(size_t keys) : _times(keys), _values(keys) {}
    void SetKey(size_t key, float time, Value value) {
        _times[key] = time;
        _values[key] = std::move(value);
    }
    float Duration() const override { return _times.empty() ? 0.0F : _times.back(); }
    size_t KeyCount() const { return _times.size(); }
    const Value& ValueOf(size_t key) const { return _values[key]; }

protected:
    // The value of the last key at or before time; null before the first key, and under half weight
    // (a choice cannot be blended, so the stronger side takes it).
    const Value* Chosen(float time, float alpha) const;

private:
    std::vector<float> _times;
    std::vector<Value> _values;
};

// Attachment names; an empty name clears the slot.
class AttachmentTimeline final : public KeyedTimeline<std::string> {
public:
    AttachmentTimeline(size_t keys, int slot) : KeyedTimeline(keys), slotIndex(slot) {}
    void Apply(Skeleton& skeleton, float time, float alpha) const override;
    int slotIndex;
};

// Slot indices from back to front; an empty order means the setup order.
class DrawOrderTimeline final : public KeyedTimeline<std::vector<int>> {
public:
    using KeyedTimeline::KeyedTimeline;
    void Apply(Skeleton& skeleton, float time, float alpha) const override;
};

struct Event {
    const EventData* data = nullptr;
    float time = 0.0F;
};

class EventTimeline final : public Timeline {
public:
    explicit EventTimeline(size_t keys) : _events(keys) {}
    void SetKey(size_t key, Event event) { _events[key] = event; }
    void Apply(Skeleton&, float, float) const override {}
    float Duration() const override { return _events.empty() ? 0.0F : _events.back().time; }
    // Events with lastTime < time <= now, in key order.
    void Collect(float lastTime, float now, std::vector<Event>& out) const;

private:
    std::vector<Event> _events;
};

class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& Name() const { return _name; }
    float Duration() const { return _duration; }
    const std::vector<std::unique_ptr<Timeline>>& Timelines() const { return _timelines; }

    // Poses the skeleton at time; with loop, times past the duration wrap. Events whose time lies in
    // (lastTime, time] go to events (nullable).
    void Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<Event>* events,
               float alpha) const;

private:
    std::string _name;
    std::vector<std::unique_ptr<Timeline>> _timelines;
    std::vector<const EventTimeline*> _eventTimelines;
    float _duration;
};

}  // namespace engine::skeleton2d
