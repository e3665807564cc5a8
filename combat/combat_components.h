// Registers the combat component types (members, bullets, enemies, squad, boss, bonus stairs).
#pragma once

void RegisterCombatComponents();
