#pragma once
// The genes tables (colours, bodies, parts) and the decoding of genes into a body structure, the
// adult combo and the colour variant.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creature/core/genes512.h"
#include "creature/core/vorpel_genes_types.h"

namespace creature::VorpelCore::VorpelMixer {

class IVorpelGenesStuff {
public:
    virtual ~IVorpelGenesStuff() = default;
    virtual const std::vector<VorpelSkinColor>& vorpelSkinColors() const = 0;
    virtual const std::vector<VorpelBodySample>& bodySamples() const = 0;
    virtual const std::vector<VorpelPartSample>& partSamples() const = 0;
    virtual VorpelBodyStructure GetVorpelBodyStructure512(const Genes512& genes) const = 0;
    virtual AdultCombo GetAdultCombo(const VorpelBodyStructure& bodyStructure) const = 0;
    virtual int32_t GetVorpelColorVariant(const VorpelBodyStructure& bodyStructure) const = 0;
    virtual int32_t GetVorpelColorPartShift(int32_t variantIndex) const = 0;
};

class VorpelGenesStuff : public IVorpelGenesStuff {
public:
    static constexpr int32_t VersionNumber = 2;

    const std::vector<VorpelSkinColor>& vorpelSkinColors() const override { return _vorpelSkinColors; }
    const std::vector<VorpelBodySample>& bodySamples() const override { return _bodySamples; }
    const std::vector<VorpelPartSample>& partSamples() const override { return _partSamples; }

    VorpelBodyStructure GetVorpelBodyStructure512(const Genes512& genes) const override;
    AdultCombo GetAdultCombo(const VorpelBodyStructure& bodyStructure) const override;
    int32_t GetVorpelColorVariant(const VorpelBodyStructure& bodyStructure) const override;
    int32_t GetVorpelColorPartShift(int32_t variantIndex) const override;

    // Reads the genes file. Returns false (tables untouched) when its "version" is not 2; throws
    // DataError for text that is not JSON, a missing table, or a row that cannot be read. The tables
    // are replaced only when the whole file reads.
    bool Load(std::string_view jsonStr);
    // True once a file of the right version has been read.
    bool IsLoaded() const { return _loaded; }

private:
    std::vector<VorpelSkinColor> _vorpelSkinColors;
    std::vector<VorpelBodySample> _bodySamples;
    std::vector<VorpelPartSample> _partSamples;
    bool _loaded = false;
};

namespace Extensions {

class VorpelGenesStuffExtensions {
public:
    static const std::vector<VorpelPartType> VORPEL_PART_TYPES;

    static CharacterClass CharacterClassFromValue(int32_t val);
    static VorpelBodyStructure GetVorpelBodyStructure512(const IVorpelGenesStuff& stuff,
                                                         const Genes512& genes);
    static AdultCombo GetAdultCombo(const IVorpelGenesStuff& stuff, const VorpelBodyStructure& bodyStructure);
    // The body sample name; row 0 when nothing matches, nothing when the table is empty.
    static std::optional<std::string> GetBodySample(const IVorpelGenesStuff& stuff, int32_t value,
                                                    int32_t skin, int32_t isMystic);
    // The part sample name, or nothing when no row matches (or the row lists no skins).
    static std::optional<std::string> GetPartSample(const IVorpelGenesStuff& stuff, VorpelPartType partType,
                                                    const VorpelBodyStructure& bodyStructure);
    static int32_t GetVorpelColorsVariant(const IVorpelGenesStuff& stuff,
                                          const VorpelBodyStructure& bodyStructure);
    static int32_t GetVorpelColorPartShift(const IVorpelGenesStuff& stuff, int32_t variantIndex);
};

}  // namespace Extensions
}  // namespace creature::VorpelCore::VorpelMixer
