/*
 * Picks the skeleton attachments that show a creature's class mark and digits; Wanted decides when
 * a frame needs new ones, and SyncId sets them.
 */
#include "creature/mystic_marks.h"

#include <cstdio>

namespace creature {

bool MysticMarks::Wanted(bool isStarted, bool isFlipped, float worldScaleX, bool& flipped) {
    // With both flags false this asks for a mirrored sync; at x scale 1 the next call, now started
    // and flipped, asks for an unmirrored one.
    flipped = !isStarted || worldScaleX < 0.0F;
    return flipped != isFlipped;
}

void MysticMarks::SyncId(engine::skeleton2d::Skeleton& skeleton, const std::string& bodyClass,
                         const std::string& bodyId, bool flipped) {
    if (skeleton.FindSlot("body-class") >= 0) {
        skeleton.SetAttachment("body-class", "body-class-" + bodyClass);
    }
    for (int i = 0; i < 6; ++i) {
        char letter = flipped ? static_cast<char>('a' + i) : static_cast<char>('f' - i);
        std::string slot = std::string("body-id-") + letter;
        if (skeleton.FindSlot(slot) < 0) {
            break;
        }
        char c = static_cast<size_t>(i) < bodyId.size() ? bodyId[static_cast<size_t>(i)] : ' ';
        if (c >= '0' && c <= '9') {
            // Room for two digits and the terminator, so '7' becomes "07".
            char digits[3];
            std::snprintf(digits, sizeof(digits), "%02d", c - '0');
            skeleton.SetAttachment(
                slot, "body-id-" + std::string(digits) + "-" + bodyClass + (flipped ? "-flipx" : ""));
        } else {
            skeleton.SetAttachment(slot, "");
        }
    }
}

}  // namespace creature
