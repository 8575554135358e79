#pragma once

namespace arena {

// Physics layers of map geometry. Walls on Wall make the wall mask of the
// weapons and bots (1 << Wall). A caller with another layer table passes its own.
struct MapLayers {
    int Floor = 0;
    int Wall = 8;
    int Grass = 11;
    int ZoneStop = 12;
};

}  // namespace arena
