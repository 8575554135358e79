#pragma once

#include <string_view>

#include "net/guid.h"

namespace lobby {

struct MatchExtensions {
    // The match key of an identifier: the 16 bytes of the MD5 digest of its
    // UTF-8 bytes. No case folding: "ab1cd" and "AB1CD" are different matches.
    static net::Guid ToGuid(std::string_view id);
};

}  // namespace lobby
