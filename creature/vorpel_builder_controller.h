#pragma once
// The one creature builder every screen goes through: a 2D creature placed in an interface spot,
// and a 3D pilot assembled from the catalogue's part models, painted with the colours of its colour
// record and optionally outlined. The model lookup takes any catalogue with the creature-model sets'
// field names (the garage passes the part catalogue's own), so this subsystem includes no other.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creature/core/test.h"
#include "creature/core/vorpel_genes_types.h"
#include "creature/skeleton_components.h"
#include "creature/vorpel_2d_builder.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace engine {
class TemplateRegistry;
}

namespace creature {

enum class OutlineType : int32_t { NONE = 0, NORMAL = 1, MOUTH_EYES = 2 };

// A combo value split at "-": the race is the first piece, the part number the second (joined to
// the third with "-" when there is one; later pieces are ignored). Fewer than two pieces: nothing.
struct ComboPart {
    std::string race;
    std::string number;
};
std::optional<ComboPart> SplitComboValue(std::string_view value);

// True for the keys that name a part model: "ears", "back", "horn", "mouth", "eyes", "tail".
bool CheckForType(std::string_view partType);

// One part model to place: under which holder, painted how.
struct PartPlacement {
    std::string key;                     // combo key
    std::string holder;                  // "Body", "Back", "Ear", "Eyes", "Horns", "Mouth", "Tail"
    std::string model;                   // template id of the model
    std::optional<std::string> primary;  // colour texts; absent: the model keeps its colours
    std::optional<std::string> shaded;
    OutlineType outline = OutlineType::NONE;
};

// The colour rows of the genes file as the 3D builder reads them.
struct GeneColorRecord {
    int32_t index = 0;
    int32_t skin = 0;
    std::string class_;
    int32_t color_value = 0;
    std::string primary1, shaded1, primary2, shaded2;
};

class GeneResourceLoader {
public:
    static constexpr const char* StuffName = "vorpel-2d-v3-stuff";
    // Reads the colour rows of a genes file; malformed text gives a std::runtime_error.
    static std::vector<GeneColorRecord> ParseColors(std::string_view genesJson);
    // The first record of the class whose colour value matches: its primary1 and shaded2.
    static std::optional<std::pair<std::string, std::string>> FindColors(
        const std::vector<GeneColorRecord>& colors, std::string_view bodyClass, int32_t colorValue);
};

// Paint of a placed model, for the renderer: its colours as "_Color" and "_Color_1", and the
// materials every mesh of it gets (its own first, then the outline's).
class VorpelPartPaint final : public engine::Component {
public:
    std::optional<Color32> color;
    std::optional<Color32> color1;
    OutlineType outline = OutlineType::NONE;
    std::string outlineMaterial;  // empty with NONE
};

class VorpelBuilderController final : public engine::Component {
public:
    static constexpr std::array<const char*, 7> kHolders = {"Body",  "Back",  "Ear", "Eyes",
                                                            "Horns", "Mouth", "Tail"};

    // The live instance; a later one replaces it and the older one's object is destroyed.
    static VorpelBuilderController* Instance;
    static Vorpel2dBuilderResult result;

    float ScaleFactor = 1.0F;
    float PositionYFactor = 0.0F;
    std::string OutlineVorpel = "VorpelOutline";
    std::string OutlineMouthEyes = "VorpelOutlineMouthEyes";
    engine::GameObject* AssembledVorpel = nullptr;
    std::map<std::string, engine::GameObject*> _parts;
    // Where part models are built from; null leaves an empty object named after the model.
    const engine::TemplateRegistry* templates = nullptr;
    // The genes file's colour rows (GeneResourceLoader), read once by the caller.
    std::vector<GeneColorRecord> colorRecords;

    void Awake() override;
    void OnDestroy() override;

    static const Vorpel2dBuilder* builder();

    // The 2D creature in a spot of the given width; null (logged) when the genes are empty or the
    // build fails: nothing is placed then.
    SkeletonGraphic* Assembly2DVorpel(const std::string& vorpelId, const std::string& gene,
                                      engine::GameObject& position, float spotWidth);
    SkeletonGraphic* SpawnSkeletonUi(const Vorpel2dBuilderResult& builderResult,
                                     engine::GameObject& vorpelSpot, float spotWidth);

    // The 3D creature; its combo comes from the genes directly, so a 2D build that fails takes
    // nothing of the pilot with it. Null (logged) for empty genes or no genes tables.
    template <class PartsDb, class BodiesDb>
    engine::GameObject* Assembly3DVorpel(const std::string& vorpelId, const std::string& genesStr,
                                         OutlineType outline, const PartsDb& parts, const BodiesDb& bodies);

    // The placements of a combo, in combo order: the rules of the 3D build without the scene.
    template <class PartsDb, class BodiesDb>
    static std::vector<PartPlacement> PlanParts(const mixer::AdultCombo& combo,
                                                const std::optional<std::string>& primary,
                                                const std::optional<std::string>& shaded, OutlineType outline,
                                                const PartsDb& parts, const BodiesDb& bodies);

    engine::GameObject& CreateNewVorpel();
    engine::GameObject* UpdateVorpelPart(engine::GameObject& holder, const std::string& model);
    void PaintParts(engine::GameObject& part, const PartPlacement& placement);

private:
    // The combo, primary colour values and colour record of genes, without building anything.
    bool ComboOf(const std::string& vorpelId, const std::string& genesStr, mixer::AdultCombo& combo,
                 std::optional<std::string>& primary, std::optional<std::string>& shaded);
    engine::GameObject* Assemble(const std::vector<PartPlacement>& placements);
};

// ---------------------------------------------------------------- model lookup

template <class PartsDb, class BodiesDb>
std::vector<PartPlacement> VorpelBuilderController::PlanParts(const mixer::AdultCombo& combo,
                                                              const std::optional<std::string>& primary,
                                                              const std::optional<std::string>& shaded,
                                                              OutlineType outline, const PartsDb& parts,
                                                              const BodiesDb& bodies) {
    struct Rule {
        const char* key;
        const char* holder;
        bool coloured;
        bool faceOutline;  // eyes and mouth take the face outline instead of the normal one
    };
    static constexpr Rule kRules[] = {{"body", "Body", true, false},  {"back", "Back", true, false},
                                      {"ears", "Ear", true, false},   {"eyes", "Eyes", false, true},
                                      {"horn", "Horns", true, false}, {"mouth", "Mouth", true, true},
                                      {"tail", "Tail", true, false}};
    bool summer = false;
    if (const auto* body = combo.Find("body"); body != nullptr && body->has_value()) {
        summer = (*body)->find("summer") != std::string::npos;
    }
    std::vector<PartPlacement> out;
    for (const auto& [key, value] : combo) {
        if (!value) {
            continue;
        }
        auto piece = SplitComboValue(*value);
        if (!piece) {
            continue;
        }
        const Rule* rule = nullptr;
        for (const Rule& r : kRules) {
            if (key == r.key) {
                rule = &r;
            }
        }
        if (rule == nullptr || (key != "body" && !CheckForType(key))) {
            continue;  // "ear", "body-class", "body-id"
        }
        std::string model;
        if (key == "body") {
            for (const auto& type : bodies.BodyByType) {
                if (type.Type == piece->number) {
                    model = type.Model3D;
                    break;
                }
            }
        } else {
            for (const auto& race : parts.PartsByRace) {
                if (race.RaceName != piece->race) {
                    continue;
                }
                for (const auto& part : race.Parts) {
                    if (part.Index != piece->number) {
                        continue;
                    }
                    for (const auto& type : part.PartType) {
                        if (type.Type == key) {
                            model = type.Model3D;
                            break;
                        }
                    }
                    break;
                }
                break;
            }
        }
        if (model.empty()) {
            continue;  // the catalogue has no model for it; the other parts are still built
        }
        PartPlacement p;
        p.key = key;
        p.holder = rule->holder;
        p.model = model;
        if (rule->coloured && primary) {
            p.primary = key == "mouth" && summer ? std::string("F3EDED") : *primary;
            p.shaded = shaded;
        }
        p.outline = rule->faceOutline && outline == OutlineType::NORMAL ? OutlineType::MOUTH_EYES : outline;
        out.push_back(std::move(p));
    }
    return out;
}

template <class PartsDb, class BodiesDb>
engine::GameObject* VorpelBuilderController::Assembly3DVorpel(const std::string& vorpelId,
                                                              const std::string& genesStr,
                                                              OutlineType outline, const PartsDb& parts,
                                                              const BodiesDb& bodies) {
    mixer::AdultCombo combo;
    std::optional<std::string> primary, shaded;
    if (!ComboOf(vorpelId, genesStr, combo, primary, shaded)) {
        return nullptr;
    }
    return Assemble(PlanParts(combo, primary, shaded, outline, parts, bodies));
}

}  // namespace creature
