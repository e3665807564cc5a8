// The parts of a crowd member that the crowd switches and plays: its steering agent and its
// animator. Until those engine modules are built in, these do nothing.
#pragma once

#include <string_view>

class CharController;

void SetMemberAgentEnabled(CharController& member, bool enabled);
void PlayMemberState(CharController& member, std::string_view state);
