#pragma once

namespace net {

// Makes "NetworkIdentity" (optional field "templateId", by default the
// template the object is built from) and "NetworkMatch" available to
// templates. Call once at start-up.
void RegisterNetComponents();

}  // namespace net
