// Genes text from other players and the web service, and the genes file, must never crash a decode.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "creature/core/data_error.h"
#include "creature/core/test.h"
#include "creature/core/vorpel_genes_stuff.h"

using namespace creature::VorpelCore::VorpelMixer;

namespace {

// Parsed on the first call and kept, so later inputs cost only a decode. The rows include
// wildcards, an empty skin name and a part without skins, which lets inputs reach the fallback
// lookups.
const VorpelGenesStuff& Tables() {
    static const VorpelGenesStuff tables = [] {
        VorpelGenesStuff t;
        t.Load(R"({"version": 2, "items": {
            "colors": [{"skin": 0, "class": "any", "color_value": -1, "partColorShift": "1000001"},
                       {"skin": 1, "class": "bug", "color_value": 3}],
            "bodies": [{"skin": 0, "bodyValue": -1, "mysticValue": 1, "bodyName": "body-a-mystic"},
                       {"skin": 0, "bodyValue": 0, "mysticValue": 0, "bodyName": "body-a"}],
            "parts": [{"class": "beast", "partType": "eyes", "partValue": 0, "skins": ["e", "", "e-m"]},
                      {"class": "bug", "partType": "tail", "partValue": 1, "skins": []}]}})");
        return t;
    }();
    return tables;
}

// Runs the whole chain: text to number, number to fields, fields to sample names and colour row,
// row to shift mask. The results are dropped, since only getting through matters.
void Decode(const VorpelGenesStuff& tables, std::string_view text) {
    VorpelBodyStructure body = tables.GetVorpelBodyStructure512(Genes512::FromGenesText(text));
    AdultCombo combo = tables.GetAdultCombo(body);
    int32_t variant = tables.GetVorpelColorVariant(body);
    (void)tables.GetVorpelColorPartShift(variant);
    (void)combo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same bytes serve as genes text, as colour text and as a genes file. The view has no
    // terminating zero, so readers must keep to its length.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Decode(Tables(), text);
    (void)creature::Test::HexToColor(text);
    VorpelGenesStuff loaded;
    // Only DataError is caught; another exception type leaves the function and counts as a crash.
    try {
        // Load returns false for a version it does not handle, and there are then no rows worth
        // decoding against.
        if (loaded.Load(text)) {
            Decode(loaded,
                   "0x800000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000001");
        }
    } catch (const DataError&) {
        // A clear error is the expected answer to a bad file.
    }
    return 0;
}
