#pragma once
// The match component: sets the match key of the object's NetworkIdentity, so
// only connections of that match see the object.

#include <optional>

#include "engine/scene/component.h"
#include "net/guid.h"
#include "net/network_identity.h"

namespace net {

class NetworkMatch : public engine::Component {
public:
    std::optional<Guid> MatchId() const {
        auto* identity = GetComponent<NetworkIdentity>();
        return identity ? identity->MatchKey() : std::nullopt;
    }
    // Takes effect at the end of the tick.
    void SetMatchId(const Guid& key) {
        if (auto* identity = GetComponent<NetworkIdentity>()) identity->SetMatchKey(key);
    }
    void ClearMatchId() {
        if (auto* identity = GetComponent<NetworkIdentity>()) identity->SetMatchKey(std::nullopt);
    }
};

}  // namespace net
