/*
 * Turns a creature's genes into scene objects along two paths. The 2D path has the shared builder
 * make skeleton data and hangs a SkeletonGraphic under an interface spot. The 3D path gets a combo
 * and colours from ComboOf, lets the header's templates plan placements from them, and hands those
 * to Assemble, which creates a root with its holders, fills them and paints the parts. Both paths
 * write the static result, so it holds the latest build whichever path ran. Awake has to come
 * first, because it initialises the mixer that builder() reads.
 */
#include "creature/vorpel_builder_controller.h"

#include <nlohmann/json.hpp>

#include "creature/core/genes512.h"
#include "creature/creature_errors.h"
#include "creature/mixer.h"
#include "engine/core/log.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"

namespace creature {

VorpelBuilderController* VorpelBuilderController::Instance = nullptr;
Vorpel2dBuilderResult VorpelBuilderController::result;

// Cuts at every dash, and an empty piece still counts: "plant-" gives race "plant" with an empty
// number, while "plant" or an empty text is a single piece and gives nothing.
std::optional<ComboPart> SplitComboValue(std::string_view value) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t dash = value.find('-', start);
        pieces.push_back(
            value.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) {
            break;
        }
        start = dash + 1;
    }
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    ComboPart part{std::string(pieces[0]), std::string(pieces[1])};
    // "beast-04-summer-x" ends as race "beast" and number "04-summer". PlanParts compares the
    // joined number whole with the catalogue's Type or Index, so the suffix selects a different
    // entry than "04" does.
    if (pieces.size() >= 3) {
        part.number += "-" + std::string(pieces[2]);
    }
    return part;
}

// Second filter of PlanParts beside its rule table. "body" gives false here and is let through
// there by its key.
bool CheckForType(std::string_view partType) {
    for (const char* type : {"ears", "back", "horn", "mouth", "eyes", "tail"}) {
        if (partType == type) {
            return true;
        }
    }
    return false;
}

std::vector<GeneColorRecord> GeneResourceLoader::ParseColors(std::string_view genesJson) {
    std::vector<GeneColorRecord> out;
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(genesJson);
        // at() throws when "items" or "colors" is absent, so a file of the wrong shape fails as a
        // whole instead of giving an empty list. A row that lacks a field gets the default below,
        // but a field of the wrong type throws too.
        for (const auto& c : root.at("items").at("colors")) {
            GeneColorRecord r;
            r.index = c.value("index", 0);
            r.skin = c.value("skin", 0);
            r.class_ = c.value("class", "");
            r.color_value = c.value("color_value", 0);
            r.primary1 = c.value("primary1", "");
            r.shaded1 = c.value("shaded1", "");
            r.primary2 = c.value("primary2", "");
            r.shaded2 = c.value("shaded2", "");
            out.push_back(std::move(r));
        }
    } catch (const nlohmann::json::exception& e) {
        // Callers see one exception type for bad syntax, missing sections and wrong field types
        // alike; the rows read so far are dropped.
        throw std::runtime_error(std::string("genes file: ") + e.what());
    }
    return out;
}

// The skin is not compared, so among rows that share a class and a colour value the order in the
// file decides.
std::optional<std::pair<std::string, std::string>> GeneResourceLoader::FindColors(
    const std::vector<GeneColorRecord>& colors, std::string_view bodyClass, int32_t colorValue) {
    for (const GeneColorRecord& c : colors) {
        if (c.class_ == bodyClass && c.color_value == colorValue) {
            return std::make_pair(c.primary1, c.shaded2);
        }
    }
    return std::nullopt;
}

// Safe to repeat for a second controller: the older object is destroyed and Instance then points
// here. OnDestroy clears Instance only for its current owner, so the older one's teardown cannot
// wipe the new pointer even if it runs later.
void VorpelBuilderController::Awake() {
    Mixer::Init();
    if (Instance != nullptr && Instance != this) {
        World().Destroy(&Instance->GetGameObject());
    }
    Instance = this;
}

void VorpelBuilderController::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

// Can be null, so the callers here test it before use.
const Vorpel2dBuilder* VorpelBuilderController::builder() {
    return Mixer::Builder();
}

SkeletonGraphic* VorpelBuilderController::Assembly2DVorpel(const std::string& vorpelId,
                                                           const std::string& gene,
                                                           engine::GameObject& position, float spotWidth) {
    if (gene.empty()) {
        engine::Log::Error("[" + ForLog(vorpelId) + "] genes not found!!!");
        return nullptr;
    }
    const Vorpel2dBuilder* b = builder();
    if (b == nullptr) {
        engine::Log::Error("[" + ForLog(vorpelId) + "] no creature builder: the mixer did not load");
        return nullptr;
    }
    // Overwrites the shared result even when the build fails, so a reader has to check Ok() first.
    // The two early returns above leave the previous result in place.
    result = b->BuildSpineFromGene(vorpelId, gene, 0.01F, true);
    if (!result.Ok()) {
        engine::Log::Error("[" + ForLog(vorpelId) + "] " +
                           result.error.value_or(Vorpel2dBuilder::kGenerateFailed));
        return nullptr;
    }
    return SpawnSkeletonUi(result, position, spotWidth);
}

SkeletonGraphic* VorpelBuilderController::SpawnSkeletonUi(const Vorpel2dBuilderResult& builderResult,
                                                          engine::GameObject& vorpelSpot, float spotWidth) {
    if (!builderResult.Ok()) {
        return nullptr;
    }
    engine::GameObject& object = World().CreateGameObject("SkeletonGraphic", &vorpelSpot.GetTransform());
    auto& graphic = object.AddComponent<SkeletonGraphic>();
    graphic.SetSkeletonDataAsset(builderResult.skeletonDataAsset);
    graphic.material = builderResult.sharedGraphicMaterial;
    graphic.pageMaterials = builderResult.graphicMaterials;
    // The size follows the spot: with ScaleFactor 1 and a width of 200 the object is scaled by
    // 200. The offset below grows the same way, so a PositionYFactor of 0.5 raises it by 100,
    // while x and z are set to 0.
    float scale = ScaleFactor * spotWidth;
    object.GetTransform().SetLocalScale({scale, scale, 0.0F});
    engine::Vector3 p = object.GetTransform().LocalPosition();
    object.GetTransform().SetLocalPosition({0.0F, p.y + PositionYFactor * spotWidth, 0.0F});
    // Not all skeleton data need carry this animation; without it the graphic is still placed and
    // returned, with no animation started here.
    if (graphic.Skeleton()->Data().FindAnimation("action/idle/normal") != nullptr) {
        graphic.AnimationState()->SetAnimation(0, "action/idle/normal", true);
    }
    return &graphic;
}

// Returns false only for empty genes or missing tables. When no colour row matches, it still
// returns true and leaves primary and shaded untouched, so the parts keep their models' own
// colours.
bool VorpelBuilderController::ComboOf(const std::string& vorpelId, const std::string& genesStr,
                                      mixer::AdultCombo& combo, std::optional<std::string>& primary,
                                      std::optional<std::string>& shaded) {
    if (genesStr.empty()) {
        engine::Log::Error("[" + ForLog(vorpelId) + "] genes not found!!!");
        return false;
    }
    const Vorpel2dBuilder* b = builder();
    const mixer::IVorpelGenesStuff* genes =
        b != nullptr && b->vorpelMixerMaterials
            ? b->vorpelMixerMaterials->GetGenesStuff(VorpelFormType::Normal)
            : nullptr;
    if (genes == nullptr) {
        engine::Log::Error("[" + ForLog(vorpelId) + "] no genes tables: the mixer did not load");
        return false;
    }
    // The 2D result is kept for callers that read it; the pilot itself only needs the combo.
    result = b->BuildSpineFromGene(vorpelId, genesStr, 0.01F, true);
    auto body = genes->GetVorpelBodyStructure512(mixer::Genes512::FromGenesText(genesStr));
    combo = genes->GetAdultCombo(body);
    // The first entry is the colour value that, with the combo's body class, selects the colour
    // row. An empty list skips the lookup, which keeps colors[0] valid.
    std::vector<int32_t> colors = b->partsOfBody(vorpelId, genesStr, 0.01F);
    const auto* cls = combo.Find("body-class");
    if (cls != nullptr && cls->has_value() && !colors.empty()) {
        if (auto found = GeneResourceLoader::FindColors(colorRecords, **cls, colors[0])) {
            primary = found->first;
            shaded = found->second;
        }
    }
    return true;
}

// Repoints all seven _parts entries at holders under the new root, so parts placed afterwards go
// to this creature and not to an earlier one.
engine::GameObject& VorpelBuilderController::CreateNewVorpel() {
    engine::GameObject& root = World().CreateGameObject("AssembledVorpel");
    AssembledVorpel = &root;
    for (const char* holder : kHolders) {
        _parts[holder] = &World().CreateGameObject(holder, &root.GetTransform());
    }
    return root;
}

// Swaps the model in a holder: a single existing child is destroyed before the new one is added. A
// missing registry or an unknown template falls through to an empty object, so the result is never
// null.
engine::GameObject* VorpelBuilderController::UpdateVorpelPart(engine::GameObject& holder,
                                                              const std::string& model) {
    if (holder.GetTransform().ChildCount() == 1) {
        World().Destroy(&holder.GetTransform().GetChild(0)->GetGameObject());
    }
    if (templates != nullptr) {
        if (engine::GameObject* built = templates->Instantiate(World(), model, &holder.GetTransform())) {
            return built;
        }
    }
    return &World().CreateGameObject(model, &holder.GetTransform());
}

// Reuses a paint component already on the part, so painting twice adds no second one. Without a
// primary colour both colour fields stay as they were, while the outline is set each time.
void VorpelBuilderController::PaintParts(engine::GameObject& part, const PartPlacement& placement) {
    auto* paint = part.GetComponent<VorpelPartPaint>();
    if (paint == nullptr) {
        paint = &part.AddComponent<VorpelPartPaint>();
    }
    if (placement.primary) {
        paint->color = Test::HexToColor(*placement.primary);
        paint->color1 = Test::HexToColor(placement.shaded.value_or(""));
    }
    paint->outline = placement.outline;
    paint->outlineMaterial = placement.outline == OutlineType::NONE         ? std::string()
                             : placement.outline == OutlineType::MOUTH_EYES ? OutlineMouthEyes
                                                                            : OutlineVorpel;
}

// The root must be created first, since that fills _parts. A holder name outside kHolders makes
// at() throw; the names in PlanParts' rules are all among them. An empty list still gives a root
// with empty holders.
engine::GameObject* VorpelBuilderController::Assemble(const std::vector<PartPlacement>& placements) {
    engine::GameObject& root = CreateNewVorpel();
    for (const PartPlacement& p : placements) {
        if (engine::GameObject* part = UpdateVorpelPart(*_parts.at(p.holder), p.model)) {
            PaintParts(*part, p);
        }
    }
    return &root;
}

}  // namespace creature
