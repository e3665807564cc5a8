// Registers the monetisation and telemetry components with the component registry.
#pragma once

void RegisterServiceComponents();
