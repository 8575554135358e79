#pragma once
// Makes the projectile, area, tornado and effect components available to
// templates under their class names, with their fields checked when a
// template is loaded (assets/templates/projectiles/README.md). Safe to call
// more than once.

#include <string>
#include <vector>

namespace engine {
class TemplateRegistry;
}

namespace mech {
class MechCatalogue;
}

namespace arena {

void RegisterWeaponComponents();

// What one template cannot check alone: every projectile and impact a
// template names exists, and every weapon of the catalogue names a template
// whose root carries a projectile component. One "<template>: <field>:
// <problem>" line per fault; empty when all is well.
std::vector<std::string> CheckWeaponTemplates(const engine::TemplateRegistry& templates,
                                              const mech::MechCatalogue& catalogue);

}  // namespace arena
