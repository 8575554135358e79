#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Seeded random source. The mapping from raw bits to ranges is our own (not the standard
// distributions, whose output differs between library versions), so a seed gives the same
// sequence on every build.
class Random {
public:
    explicit Random(uint64_t seed = 0) : _engine(seed), _seed(seed) {}

    void Seed(uint64_t seed) {
        _engine.seed(seed);
        _seed = seed;
    }
    uint64_t GetSeed() const { return _seed; }

    uint64_t NextU64() { return _engine(); }

    // Integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) {
            return min;
        }
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
        // Reject the few raw values that would make the low residues more likely.
        uint64_t threshold = (0 - span) % span;
        uint64_t raw = _engine();
        while (raw < threshold) {
            raw = _engine();
        }
        return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(raw % span));
    }

    // Float in [min, max] (both ends reachable).
    float Range(float min, float max) { return min + (max - min) * Value(); }

    // Float in [0, 1], both ends included.
    float Value() { return static_cast<float>(_engine() >> 40) / static_cast<float>((1u << 24) - 1); }

    // True with probability p.
    bool Chance(float p) { return Value() < p; }

private:
    std::mt19937_64 _engine;
    uint64_t _seed;
};

}  // namespace engine
