/*
 * Builds log text from exceptions and cleans strings before they reach a log line.
 */
#include "creature/creature_errors.h"

namespace creature {

std::string FullDescription(const std::exception& error) {
    std::string text = error.what();
    if (const auto* argument = dynamic_cast<const ArgumentError*>(&error)) {
        text += " (parameter \"" + argument->Parameter() + "\")";
    }
    if (const auto* read = dynamic_cast<const SkeletonReadError*>(&error);
        read != nullptr && !read->Cause().empty()) {
        text += "\n  caused by: " + read->Cause();
    }
    return text;
}

std::string ForLog(std::string_view peerText) {
    std::string out(peerText);
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the `< 0x20` test;
        // the cast keeps UTF-8 letters intact.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            c = '?';
        }
    }
    return out;
}

}  // namespace creature
