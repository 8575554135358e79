/*
 * Hashes a match identifier into a fixed-size key with OpenSSL's one-shot digest call.
 */
#include "records/match_extensions.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lobby {

net::Guid MatchExtensions::ToGuid(std::string_view id) {
    net::Guid guid;
    unsigned int size = 0;
    // A key is returned only if the digest filled the Guid exactly.
    if (EVP_Digest(id.data(), id.size(), guid.Bytes.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != guid.Bytes.size()) {
        throw std::runtime_error("MD5 digest failed");
    }
    return guid;
}

}  // namespace lobby
