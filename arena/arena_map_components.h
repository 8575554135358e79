#pragma once

namespace arena {

// Makes the map scene components available to templates under their class
// names: "MapDamageEffects" (no fields), "SpawnItem" ("Item": template id),
// "ShowPings" ("HidePings", "FontSizeNormal", "FontSizeBad", "NormalColor" and
// "BadColor" as [r, g, b, a]), "PrefabSpawner" ("prefabs": template ids).
// Safe to call more than once.
void RegisterArenaMapComponents();

}  // namespace arena
