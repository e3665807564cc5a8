// Registers the presentation component types (HUD, popups, loading screen, sound, notices,
// screen adaptation, effects) with the component registry.
#pragma once

void RegisterUiComponents();
