// Registers every game component type with the component registry.
#pragma once

void RegisterGameComponents();
