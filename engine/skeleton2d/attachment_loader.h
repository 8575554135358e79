#pragma once
// Creates the attachments a skeleton reader asks for and binds them to their atlas regions.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/skeleton2d/atlas.h"
#include "engine/skeleton2d/skeleton_data.h"

namespace engine::skeleton2d {

class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;
    // Each may refuse (std::runtime_error) or give null to leave the attachment out.
    virtual std::shared_ptr<RegionAttachment> NewRegionAttachment(const Skin& skin, const std::string& name,
                                                                  const std::string& path) = 0;
    virtual std::shared_ptr<MeshAttachment> NewMeshAttachment(const Skin& skin, const std::string& name,
                                                              const std::string& path) = 0;
    virtual std::shared_ptr<ClippingAttachment> NewClippingAttachment(const Skin& skin,
                                                                      const std::string& name) = 0;
};

// Finds regions by path in a list of atlases (first atlas first); a path without a region fails.
class AtlasAttachmentLoader final : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(std::vector<const Atlas*> atlases) : _atlases(std::move(atlases)) {}

    std::shared_ptr<RegionAttachment> NewRegionAttachment(const Skin& skin, const std::string& name,
                                                          const std::string& path) override;
    std::shared_ptr<MeshAttachment> NewMeshAttachment(const Skin& skin, const std::string& name,
                                                      const std::string& path) override;
    std::shared_ptr<ClippingAttachment> NewClippingAttachment(const Skin& skin,
                                                              const std::string& name) override;

private:
    const AtlasRegion& FindRegion(const std::string& path, const std::string& kind,
                                  const std::string& name) const;
    std::vector<const Atlas*> _atlases;
};

}  // namespace engine::skeleton2d
