/*
 * Looks up the path of a region or mesh attachment in the atlases and binds the new attachment to
 * the region found; clipping attachments need no region. The atlases are held by raw pointer, so
 * they must outlive the loader.
 */
#include "engine/skeleton2d/attachment_loader.h"

namespace engine::skeleton2d {

// Null atlases are skipped. kind and name serve only the error message, so a missing region can be
// traced to its attachment.
const AtlasRegion& AtlasAttachmentLoader::FindRegion(const std::string& path, const std::string& kind,
                                                     const std::string& name) const {
    for (const Atlas* atlas : _atlases) {
        if (atlas != nullptr) {
            if (const AtlasRegion* r = atlas->FindRegion(path)) {
                return *r;
            }
        }
    }
    throw std::runtime_error("Region not found in atlas: " + path + " (" + kind + " attachment: " + name +
                             ")");
}

std::shared_ptr<RegionAttachment> AtlasAttachmentLoader::NewRegionAttachment(const Skin&,
                                                                             const std::string& name,
                                                                             const std::string& path) {
    const AtlasRegion& region = FindRegion(path, "region", name);
    auto attachment = std::make_shared<RegionAttachment>(name);
    attachment->SetRegion(region);
    return attachment;
}

std::shared_ptr<MeshAttachment> AtlasAttachmentLoader::NewMeshAttachment(const Skin&, const std::string& name,
                                                                         const std::string& path) {
    const AtlasRegion& region = FindRegion(path, "mesh", name);
    auto attachment = std::make_shared<MeshAttachment>(name);
    // The mesh keeps a pointer into the atlas's region vector, so the atlas must live as long as
    // the mesh uses it.
    attachment->region = &region;
    return attachment;
}

std::shared_ptr<ClippingAttachment> AtlasAttachmentLoader::NewClippingAttachment(const Skin&,
                                                                                 const std::string& name) {
    return std::make_shared<ClippingAttachment>(name);
}

}  // namespace engine::skeleton2d
