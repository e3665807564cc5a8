#include "combat/combat_components.h"

// Each combat component registers itself here.
void RegisterCombatComponents() {}
