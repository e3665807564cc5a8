#include "crowd/crowd_components.h"

// Each crowd component registers itself here.
void RegisterCrowdComponents() {}
