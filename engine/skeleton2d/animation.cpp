/*
 * Turns keyed data into changes to a skeleton's pose. Animation::Apply folds a looping time into
 * one pass, gathers the events crossed since the last call, then runs the timelines in stored
 * order. A continuous timeline eases between the keys around the time and moves the skeleton's
 * present value towards the result by alpha, so the pose already there affects the outcome. Key
 * lookup is a binary search, so key times must ascend.
 */
#include "engine/skeleton2d/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton2d/angles.h"
#include "engine/skeleton2d/skeleton.h"

namespace engine::skeleton2d {
namespace {

// Index of the last key at or before time; -1 before the first.
ptrdiff_t KeyAt(const std::vector<float>& times, float time) {
    // With times 0, 1, 2 and time 1, the first later key is index 2, so the answer is 1. Where
    // keys share a time, the last of them wins.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return (it - times.begin()) - 1;
}

// One coordinate of the cubic through 0, p1, p2, 1 at parameter s.
float Cubic(float p1, float p2, float s) {
    // The end point at 0 drops out and the one at 1 leaves s cubed. With p1 = 0, p2 = 1 and s =
    // 0.5 this gives 0.375 + 0.125 = 0.5.
    float r = 1.0F - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

}  // namespace

void CurveSet::Resize(size_t keys) {
    _kinds.assign(keys, Kind::Linear);
    _controls.assign(keys, {0, 0, 1, 1});
}

void CurveSet::SetLinear(size_t key) {
    _kinds.at(key) = Kind::Linear;
}

void CurveSet::SetStepped(size_t key) {
    _kinds.at(key) = Kind::Stepped;
}

void CurveSet::SetBezier(size_t key, float cx1, float cy1, float cx2, float cy2) {
    _kinds.at(key) = Kind::Bezier;
    // A curve must move forward in time: control x values outside [0, 1] are held to it.
    _controls.at(key) = {std::clamp(cx1, 0.0F, 1.0F), cy1, std::clamp(cx2, 0.0F, 1.0F), cy2};
}

float CurveSet::Ease(size_t key, float fraction) const {
    switch (_kinds[key]) {
        case Kind::Linear:
            return fraction;
        case Kind::Stepped:
            // The left key's value holds until time reaches the next key, where KeyAt moves on to
            // it.
            return 0.0F;
        case Kind::Bezier: {
            const auto& c = _controls[key];
            // x(s) grows with s for controls in [0, 1]: find s by bisection, then take y(s).
            float lo = 0.0F;
            float hi = 1.0F;
            // 24 halvings narrow s to about 6e-8, near float precision, at a fixed cost.
            for (int i = 0; i < 24; ++i) {
                float mid = (lo + hi) * 0.5F;
                (Cubic(c[0], c[2], mid) < fraction ? lo : hi) = mid;
            }
            return Cubic(c[1], c[3], (lo + hi) * 0.5F);
        }
    }
    return fraction;
}

template <size_t Values>
bool CurveTimeline<Values>::Sample(float time, std::array<float, Values>& out) const {
    ptrdiff_t k = KeyAt(_times, time);
    if (k < 0) {
        return false;
    }
    auto key = static_cast<size_t>(k);
    // The last key holds from its time on, and this keeps key + 1 below in range.
    if (key + 1 >= _times.size()) {
        out = _values[key];
        return true;
    }
    float span = _times[key + 1] - _times[key];
    // Keys at 1 and 3 with time 1.5 give 0.25; linear values 10 and 20 then give 12.5.
    float fraction = span > 0 ? std::clamp((time - _times[key]) / span, 0.0F, 1.0F) : 0.0F;
    float eased = _curves.Ease(key, fraction);
    for (size_t i = 0; i < Values; ++i) {
        out[i] = _values[key][i] + (_values[key + 1][i] - _values[key][i]) * eased;
    }
    return true;
}

// The body of Sample lives in this source file, so another value count needs its own line here to
// link.
template class CurveTimeline<1>;
template class CurveTimeline<2>;
template class CurveTimeline<4>;

void RotateTimeline::Apply(Skeleton& skeleton, float time, float alpha) const {
    std::array<float, 1> v{};
    if (!Sample(time, v)) {
        return;
    }
    Bone& bone = skeleton.Bones()[static_cast<size_t>(boneIndex)];
    float wanted = bone.Data().rotation + v[0];
    // From 170 to -170 the raw difference is -340, which wraps to 20; at alpha 0.5 the bone goes
    // to 180 instead of swinging back through 0.
    bone.rotation += WrapDegrees(wanted - bone.rotation) * alpha;
}

void BoneTimeline::Apply(Skeleton& skeleton, float time, float alpha) const {
    std::array<float, 2> v{};
    if (!Sample(time, v)) {
        return;
    }
    Bone& bone = skeleton.Bones()[static_cast<size_t>(boneIndex)];
    const BoneData& setup = bone.Data();
    switch (channel) {
        case BoneChannel::Translate:
            bone.x += (setup.x + v[0] - bone.x) * alpha;
            bone.y += (setup.y + v[1] - bone.y) * alpha;
            break;
        case BoneChannel::Scale:
            bone.scaleX += (setup.scaleX * v[0] - bone.scaleX) * alpha;
            bone.scaleY += (setup.scaleY * v[1] - bone.scaleY) * alpha;
            break;
        case BoneChannel::Shear:
            bone.shearX += (setup.shearX + v[0] - bone.shearX) * alpha;
            bone.shearY += (setup.shearY + v[1] - bone.shearY) * alpha;
            break;
    }
}

void ColorTimeline::Apply(Skeleton& skeleton, float time, float alpha) const {
    std::array<float, 4> v{};
    if (!Sample(time, v)) {
        return;
    }
    Color& c = skeleton.Slots()[static_cast<size_t>(slotIndex)].color;
    c.r += (v[0] - c.r) * alpha;
    c.g += (v[1] - c.g) * alpha;
    c.b += (v[2] - c.b) * alpha;
    c.a += (v[3] - c.a) * alpha;
}

template <class Value>
const Value* KeyedTimeline<Value>::Chosen(float time, float alpha) const {
    if (alpha < 0.5F) {
        return nullptr;
    }
    ptrdiff_t k = KeyAt(_times, time);
    return k < 0 ? nullptr : &_values[static_cast<size_t>(k)];
}

template class KeyedTimeline<std::string>;
template class KeyedTimeline<std::vector<int>>;

void AttachmentTimeline::Apply(Skeleton& skeleton, float time, float alpha) const {
    if (const std::string* name = Chosen(time, alpha)) {
        skeleton.Slots()[static_cast<size_t>(slotIndex)].attachment =
            name->empty() ? nullptr : skeleton.GetAttachment(slotIndex, *name);
    }
}

void DrawOrderTimeline::Apply(Skeleton& skeleton, float time, float alpha) const {
    const std::vector<int>* order = Chosen(time, alpha);
    if (order == nullptr) {
        return;
    }
    auto& drawOrder = skeleton.DrawOrder();
    // An order of another length, the empty one included, becomes 0, 1, 2 and so on, so drawOrder
    // keeps its size.
    if (order->size() == drawOrder.size()) {
        drawOrder = *order;
    } else {
        for (size_t i = 0; i < drawOrder.size(); ++i) {
            drawOrder[i] = static_cast<int>(i);
        }
    }
}

void EventTimeline::Collect(float lastTime, float now, std::vector<Event>& out) const {
    for (const Event& e : _events) {
        // Open at the start and closed at the end, so back-to-back windows report an event on
        // their border once.
        if (e.time > lastTime && e.time <= now) {
            out.push_back(e);
        }
    }
}

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : _name(std::move(name)), _timelines(std::move(timelines)), _duration(duration) {
    for (const auto& t : _timelines) {
        if (const auto* events = dynamic_cast<const EventTimeline*>(t.get())) {
            // These pointers stay valid because _timelines owns the objects on the heap.
            _eventTimelines.push_back(events);
        }
    }
}

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<Event>* events,
                      float alpha) const {
    float at = time;
    if (loop && _duration > 0) {
        at = std::fmod(time, _duration);
    }
    // Events use the unwrapped times; a time that stands still or runs backwards collects none.
    if (events != nullptr && !_eventTimelines.empty() && time > lastTime) {
        for (const EventTimeline* t : _eventTimelines) {
            if (loop && _duration > 0) {
                // Every pass over the key times between the two track times, in order.
                float startPass = std::floor(std::max(lastTime, 0.0F) / _duration);
                float endPass = std::floor(time / _duration);
                // With a duration of 2, going from 1.5 to 4.5 collects (1.5, 2], (-0.5, 2] and
                // (-2.5, 0.5]; the negative starts let a key at 0 fire on each new pass. The cap
                // bounds the work after a huge jump.
                for (float pass = startPass; pass <= endPass && pass - startPass < 64; pass += 1.0F) {
                    float offset = pass * _duration;
                    t->Collect(lastTime - offset, std::min(time - offset, _duration), *events);
                }
            } else {
                t->Collect(lastTime, time, *events);
            }
        }
    }
    for (const auto& t : _timelines) {
        t->Apply(skeleton, at, alpha);
    }
}

}  // namespace engine::skeleton2d
