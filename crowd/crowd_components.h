// Registers the crowd's component types (the crowd object, camera follow, gates).
#pragma once

void RegisterCrowdComponents();
