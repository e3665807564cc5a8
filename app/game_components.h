// Registers every game component type with the component registry: the core's own, then each
// folder's through its own list (ui_components, crowd_components, combat_components,
// service_components).
#pragma once

void RegisterGameComponents();
