#pragma once
// Plays animations on numbered tracks over one skeleton. Each track has a current entry, at most one
// entry it is still mixing out, and a queue of entries that follow. Tracks apply in index order,
// each over the pose the tracks below it left, so higher tracks layer over lower ones.
//
// Listeners hear when entries start, are interrupted, end, complete a pass, are disposed, and the
// events of their animations. A listener may call back into the state (set, add, clear tracks): the
// notices are queued and handed out after the state is consistent again, in order, including those
// the listener's own calls raise.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/skeleton2d/animation.h"

namespace engine::skeleton2d {

// Default and per-pair mix durations.
class AnimationStateData {
public:
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {}
    const SkeletonData& Data() const { return *_data; }
    float defaultMix = 0.0F;
    void SetMix(const Animation& from, const Animation& to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;

private:
    std::shared_ptr<const SkeletonData> _data;
    std::unordered_map<const Animation*, std::unordered_map<const Animation*, float>> _mixes;
};

class TrackEntry {
public:
    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    // Seconds after the previous entry of the queue started (when it becomes current).
    float delay = 0.0F;
    float trackTime = 0.0F;
    float timeScale = 1.0F;
    float alpha = 1.0F;
    float mixTime = 0.0F;
    float mixDuration = 0.0F;
    // The entry this one mixes in from; absent once the mix is done.
    std::shared_ptr<TrackEntry> mixingFrom;
    std::shared_ptr<TrackEntry> next;

    bool IsEmptyAnimation() const;

private:
    friend class AnimationState;
    float _lastApplied = -1.0F;
    float _completedPasses = 0.0F;
};

using TrackEntryRef = std::shared_ptr<TrackEntry>;

enum class TrackEvent { Start, Interrupt, End, Complete, Dispose, Event };

class AnimationState {
public:
    using Listener = std::function<void(TrackEvent, const TrackEntryRef&, const Event*)>;

    explicit AnimationState(std::shared_ptr<const AnimationStateData> data);

    // The animation that holds no keys: entries of it mix lower tracks back in.
    static const Animation& EmptyAnimation();

    // Replaces what the track plays now (mixing out from it) and drops its queue.
    TrackEntryRef SetAnimation(int track, const Animation& animation, bool loop);
    TrackEntryRef SetAnimation(int track, std::string_view animationName, bool loop);
    // Plays after the track's last queued entry: delay > 0 is seconds after that entry starts, delay
    // <= 0 is when it ends one pass (less the mix time) plus delay. On an empty track it starts now.
    TrackEntryRef AddAnimation(int track, const Animation& animation, bool loop, float delay);
    TrackEntryRef AddAnimation(int track, std::string_view animationName, bool loop, float delay);
    // Mixes the track out to the tracks below over mixDuration seconds.
    TrackEntryRef SetEmptyAnimation(int track, float mixDuration);
    TrackEntryRef AddEmptyAnimation(int track, float mixDuration, float delay);
    // Stops the track at once.
    void ClearTrack(int track);
    void ClearTracks();

    TrackEntryRef GetCurrent(int track) const;
    size_t TrackCount() const { return _tracks.size(); }

    void Update(float delta);
    // Resets bone poses, slot colours and the draw order to the setup pose and applies every track.
    void Apply(Skeleton& skeleton);

    float timeScale = 1.0F;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    TrackEntryRef NewEntry(int track, const Animation& animation, bool loop, const TrackEntry* last);
    void SetCurrent(int track, TrackEntryRef entry);
    void DisposeQueue(TrackEntryRef first);
    void EndEntry(const TrackEntryRef& entry);
    TrackEntryRef& Track(int track);
    const Animation& Find(std::string_view name) const;
    void Queue(TrackEvent type, TrackEntryRef entry, const Event* event = nullptr);
    void Drain();
    void ApplyEntry(Skeleton& skeleton, const TrackEntryRef& entry, float alpha, bool events);
    void Complete(const TrackEntryRef& entry);

    std::shared_ptr<const AnimationStateData> _data;
    std::vector<TrackEntryRef> _tracks;
    struct Notice {
        TrackEvent type;
        TrackEntryRef entry;
        Event event;
        bool hasEvent;
    };
    std::vector<Notice> _queue;
    bool _draining = false;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextListener = 1;
    std::vector<Event> _events;
};

}  // namespace engine::skeleton2d
