#pragma once

#include "arena/ping_readout.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace arena {

// The ping display of the match screen: once a second it reads the
// connection's round-trip time and decides the text, colour and size; the
// screen's view draws them.
class ShowPings : public engine::Component {
public:
    bool HidePings = false;
    engine::Ref<engine::GameObject> PingPanel;
    glm::vec4 NormalColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t FontSizeNormal = 24;
    glm::vec4 BadColor{1.0f, 0.25f, 0.2f, 1.0f};
    int32_t FontSizeBad = 28;
    // Round-trip time of the connection in milliseconds (set by the client).
    std::function<double()> RoundTripMilliseconds;

    // What the ping text shows now.
    const std::string& Text() const { return _text; }
    const glm::vec4& TextColor() const { return _color; }
    int32_t FontSize() const { return _fontSize; }
    int32_t Ping() const { return _ping; }

    void Update() override;
    void FixedUpdate() override;

private:
    void Refresh();

    std::string _text;
    glm::vec4 _color = NormalColor;
    int32_t _fontSize = FontSizeNormal;
    int32_t _ping = 0;
    float _pingRefresh = 0.0f;
};

}  // namespace arena
