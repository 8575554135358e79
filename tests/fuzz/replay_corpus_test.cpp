// Runs a fuzz target's entry point over its seed corpus and its regression
// inputs (tests/fuzz/regressions/<target>/: every input that once crashed
// it), so these stay covered in the ordinary and the sanitizer test runs.
// Build with CLANQOR_FUZZ_TARGET="<target name>" and the target's source.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(FuzzReplay, SeedsAndRegressionsRunClean) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(CLANQOR_SOURCE_DIR) / "tests" / "fuzz";
    size_t inputs = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        fs::path folder = root / kind / CLANQOR_FUZZ_TARGET;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0u) << "no inputs for " << CLANQOR_FUZZ_TARGET;
}

}  // namespace
