#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/world.h"

namespace engine::test {

// Writes "<label>.<Callback>" into a shared journal for each lifecycle callback; hooks let a
// test act from inside a callback.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>& journal, std::string label)
        : _journal(journal), _label(std::move(label)) {}

    std::function<void()> OnAwakeHook, OnStartHook, OnUpdateHook, OnDestroyHook;

    void Awake() override { Note("Awake", OnAwakeHook); }
    void OnEnable() override { Note("OnEnable", nullptr); }
    void Start() override { Note("Start", OnStartHook); }
    void FixedUpdate() override { Note("FixedUpdate", nullptr); }
    void Update() override { Note("Update", OnUpdateHook); }
    void LateUpdate() override { Note("LateUpdate", nullptr); }
    void OnDisable() override { Note("OnDisable", nullptr); }
    void OnDestroy() override { Note("OnDestroy", OnDestroyHook); }

private:
    void Note(const char* what, const std::function<void()>& hook) {
        _journal.push_back(_label + "." + what);
        if (hook) {
            hook();
        }
    }
    std::vector<std::string>& _journal;
    std::string _label;
};

// Keeps only the journal lines that do not mention per-frame callbacks.
inline std::vector<std::string> WithoutFrames(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    for (const auto& line : journal) {
        if (line.find("Update") == std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

// A world on a manual clock with a journal for Recorders.
struct WorldFixture : ::testing::Test {
    // The journal outlives the world: teardown callbacks still write to it.
    std::vector<std::string> journal;
    ManualClock clock;
    World world{clock, 1};
    void Step(double dt = 0.02) {
        clock.Advance(dt);
        world.Frame();
    }
};

}  // namespace engine::test
