/*
 * Moves animation entries along numbered tracks and writes their blended result to a skeleton.
 * Update advances the times, brings in queued entries and ends finished mixes; Apply then poses
 * the skeleton from those times and picks up animation events. Both, like the calls that change a
 * track, only queue notices while they work, and Drain hands them to the listeners once the tracks
 * are consistent. Entries are shared pointers, so one that has left its track lives on while a
 * notice or a caller holds it.
 */
#include "engine/skeleton2d/animation_state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/skeleton2d/skeleton.h"

namespace engine::skeleton2d {

void AnimationStateData::SetMix(const Animation& from, const Animation& to, float duration) {
    // Keyed by address and direction: a mix from one animation to another says nothing about the
    // way back, and both must stay where they are in memory.
    _mixes[&from][&to] = duration;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
    auto f = _mixes.find(from);
    if (f != _mixes.end()) {
        auto t = f->second.find(to);
        if (t != f->second.end()) {
            return t->second;
        }
    }
    return defaultMix;
}

bool TrackEntry::IsEmptyAnimation() const {
    return animation == &AnimationState::EmptyAnimation();
}

AnimationState::AnimationState(std::shared_ptr<const AnimationStateData> data) : _data(std::move(data)) {}

const Animation& AnimationState::EmptyAnimation() {
    static const Animation empty("<empty>", {}, 0.0F);
    return empty;
}

TrackEntryRef& AnimationState::Track(int track) {
    if (track < 0) {
        throw std::invalid_argument("track must be >= 0.");
    }
    if (static_cast<size_t>(track) >= _tracks.size()) {
        // Growing the vector invalidates references returned earlier, so callers copy the entry
        // out instead of holding the reference.
        _tracks.resize(static_cast<size_t>(track) + 1);
    }
    return _tracks[static_cast<size_t>(track)];
}

const Animation& AnimationState::Find(std::string_view name) const {
    const Animation* a = _data->Data().FindAnimation(name);
    if (a == nullptr) {
        throw std::invalid_argument("Animation not found: " + std::string(name));
    }
    return *a;
}

TrackEntryRef AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) {
        return nullptr;
    }
    return _tracks[static_cast<size_t>(track)];
}

TrackEntryRef AnimationState::NewEntry(int track, const Animation& animation, bool loop,
                                       const TrackEntry* last) {
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = &animation;
    entry->trackIndex = track;
    entry->loop = loop;
    entry->mixDuration = last != nullptr ? _data->GetMix(last->animation, &animation) : 0.0F;
    return entry;
}

void AnimationState::Queue(TrackEvent type, TrackEntryRef entry, const Event* event) {
    // The event is copied because the pointer leads into _events, which the next ApplyEntry
    // clears.
    _queue.push_back({type, std::move(entry), event != nullptr ? *event : Event{}, event != nullptr});
}

void AnimationState::EndEntry(const TrackEntryRef& entry) {
    // The entry it was mixing from ends first, so listeners hear the ends from oldest to newest.
    if (entry->mixingFrom) {
        EndEntry(entry->mixingFrom);
        entry->mixingFrom = nullptr;
    }
    Queue(TrackEvent::End, entry);
    Queue(TrackEvent::Dispose, entry);
}

void AnimationState::DisposeQueue(TrackEntryRef first) {
    while (first) {
        // Queued entries have not started, so they get Dispose without End. The caller must still
        // cut the link to the first one.
        Queue(TrackEvent::Dispose, first);
        first = first->next;
    }
}

// Queues Interrupt for the old entry, any End and Dispose, then Start for the new one. It leaves
// draining to the caller, which may still have times to set.
void AnimationState::SetCurrent(int track, TrackEntryRef entry) {
    TrackEntryRef from = Track(track);
    Track(track) = entry;
    if (from) {
        Queue(TrackEvent::Interrupt, from);
        // One entry mixes out at a time; an older one still fading ends now.
        if (from->mixingFrom) {
            EndEntry(from->mixingFrom);
            from->mixingFrom = nullptr;
        }
        // mixDuration has to be final by now: it decides whether the old entry fades or ends at
        // once.
        if (entry->mixDuration > 0.0F) {
            entry->mixingFrom = from;
            entry->mixTime = 0.0F;
        } else {
            EndEntry(from);
        }
    }
    Queue(TrackEvent::Start, entry);
}

TrackEntryRef AnimationState::SetAnimation(int track, const Animation& animation, bool loop) {
    TrackEntryRef current = Track(track);
    if (current) {
        DisposeQueue(current->next);
        current->next = nullptr;
    }
    // The outgoing entry is passed along so that the mix time for this pair can be looked up.
    TrackEntryRef entry = NewEntry(track, animation, loop, current.get());
    SetCurrent(track, entry);
    Drain();
    return entry;
}

TrackEntryRef AnimationState::SetAnimation(int track, std::string_view animationName, bool loop) {
    return SetAnimation(track, Find(animationName), loop);
}

TrackEntryRef AnimationState::AddAnimation(int track, const Animation& animation, bool loop, float delay) {
    TrackEntryRef last = Track(track);
    if (!last) {
        TrackEntryRef entry = NewEntry(track, animation, loop, nullptr);
        SetCurrent(track, entry);
        Drain();
        return entry;
    }
    while (last->next) {
        last = last->next;
    }
    TrackEntryRef entry = NewEntry(track, animation, loop, last.get());
    if (delay <= 0.0F) {
        // After an entry of duration 2 with a mix of 0.5, delay 0 becomes 1.5, so the fade
        // finishes as the pass ends; delay -0.25 becomes 1.25. A looping entry counts as one pass.
        delay = std::max(0.0F, last->animation->Duration() - entry->mixDuration + delay);
    }
    entry->delay = delay;
    last->next = entry;
    Drain();
    return entry;
}

TrackEntryRef AnimationState::AddAnimation(int track, std::string_view animationName, bool loop,
                                           float delay) {
    return AddAnimation(track, Find(animationName), loop, delay);
}

TrackEntryRef AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    TrackEntryRef current = Track(track);
    if (current) {
        DisposeQueue(current->next);
        current->next = nullptr;
    }
    TrackEntryRef entry = NewEntry(track, EmptyAnimation(), false, nullptr);
    // Replaces the zero that NewEntry gives without a previous entry, before SetCurrent reads it.
    entry->mixDuration = std::max(0.0F, mixDuration);
    SetCurrent(track, entry);
    Drain();
    return entry;
}

TrackEntryRef AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
    TrackEntryRef entry = AddAnimation(track, EmptyAnimation(), false, delay);
    entry->mixDuration = std::max(0.0F, mixDuration);
    return entry;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size() || !_tracks[static_cast<size_t>(track)]) {
        return;
    }
    TrackEntryRef current = _tracks[static_cast<size_t>(track)];
    // The track is emptied before any listener runs; the local copy keeps the entry alive for its
    // last notices.
    _tracks[static_cast<size_t>(track)] = nullptr;
    DisposeQueue(current->next);
    current->next = nullptr;
    EndEntry(current);
    Drain();
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i) {
        ClearTrack(static_cast<int>(i));
    }
}

void AnimationState::Update(float delta) {
    delta *= timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntryRef current = _tracks[i];
        if (!current) {
            continue;
        }
        float step = delta * current->timeScale;
        // The delay is measured on the current entry's own track time, so its timeScale also
        // stretches the wait.
        bool switching = current->next && current->trackTime + step >= current->next->delay;
        current->trackTime += step;
        if (TrackEntryRef from = current->mixingFrom) {
            from->trackTime += delta * from->timeScale;
            // The mix runs on the state's time; the timeScale of either entry does not change how
            // long it lasts.
            current->mixTime += delta;
        }
        // Checked before the switch, so Complete is queued ahead of the Interrupt that SetCurrent
        // raises.
        Complete(current);
        if (switching) {
            TrackEntryRef next = current->next;
            current->next = nullptr;
            // The overshoot carries over: at track time 2.1 with a delay of 2, the next entry
            // starts 0.1 in, and so does its mix, so a long frame loses no time.
            float over = current->trackTime - next->delay;
            SetCurrent(static_cast<int>(i), next);
            next->trackTime = over * next->timeScale;
            if (next->mixingFrom) {
                next->mixTime = over;
            }
            current = next;
        }
        if (current->mixingFrom && current->mixTime >= current->mixDuration) {
            EndEntry(current->mixingFrom);
            current->mixingFrom = nullptr;
        }
    }
    Drain();
}

void AnimationState::Complete(const TrackEntryRef& entry) {
    // A looping entry completes every pass, another once at its end.
    float duration = entry->animation->Duration();
    float passes = 0.0F;
    if (entry->loop) {
        passes = duration > 0 ? std::floor(entry->trackTime / duration) : 0.0F;
    } else {
        passes = entry->trackTime >= duration ? 1.0F : 0.0F;
    }
    // A step that crosses several passes raises one notice: going from 0.9 to 3.2 with a duration
    // of 1 stores 3 and queues a single Complete.
    if (passes > entry->_completedPasses) {
        entry->_completedPasses = passes;
        Queue(TrackEvent::Complete, entry);
    }
}

void AnimationState::ApplyEntry(Skeleton& skeleton, const TrackEntryRef& entry, float alpha, bool events) {
    _events.clear();
    entry->animation->Apply(skeleton, entry->_lastApplied, entry->trackTime, entry->loop,
                            events ? &_events : nullptr, alpha);
    // Moves on even when events are off, so those passed during a fade-out are not reported later.
    // The initial -1 lets an event at time 0 fire on the first apply.
    entry->_lastApplied = entry->trackTime;
    for (const Event& e : _events) {
        Queue(TrackEvent::Event, entry, &e);
    }
}

void AnimationState::Apply(Skeleton& skeleton) {
    // Timelines blend from the present pose, so without this reset each call would build on the
    // previous result.
    skeleton.ResetPoseKeepingAttachments();
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntryRef current = _tracks[i];
        if (!current) {
            continue;
        }
        float mix = current->mixDuration > 0 ? std::min(1.0F, current->mixTime / current->mixDuration) : 1.0F;
        if (current->mixingFrom) {
            // At 0.1 of a 0.4 second mix, mix is 0.25: the outgoing entry goes on at 0.75 of its
            // alpha, then the current one at 0.25 over that. The order matters to keyed choices,
            // where at exactly half both qualify and the later one wins.
            ApplyEntry(skeleton, current->mixingFrom, current->mixingFrom->alpha * (1.0F - mix), false);
            ApplyEntry(skeleton, current, current->alpha * mix, true);
        } else {
            ApplyEntry(skeleton, current, current->alpha, true);
        }
    }
    Drain();
}

int AnimationState::AddListener(Listener listener) {
    int id = _nextListener++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void AnimationState::RemoveListener(int id) {
    std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
}

void AnimationState::Drain() {
    if (_draining) {
        return;  // the outer drain hands out what this call queued
    }
    _draining = true;
    try {
        for (size_t i = 0; i < _queue.size(); ++i) {
            Notice notice = _queue[i];  // the queue may grow while listeners run
            // Listeners may add or remove listeners; the copy keeps this loop valid, and the
            // change counts from the next notice.
            auto listeners = _listeners;
            for (const auto& [id, listener] : listeners) {
                listener(notice.type, notice.entry, notice.hasEvent ? &notice.event : nullptr);
            }
        }
    } catch (...) {
        // The remaining notices are dropped and the flag is lowered before rethrowing; left set,
        // it would make later drains return at once.
        _queue.clear();
        _draining = false;
        throw;
    }
    _queue.clear();
    _draining = false;
}

}  // namespace engine::skeleton2d
