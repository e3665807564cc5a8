/*
 * Switches a member's steering agent and plays its animator states, each compiled in only with its
 * engine module. A member whose agent or animator reference is empty is left as it is.
 */
#include "crowd/member_parts.h"

#include <string>

#include "combat/char_controller.h"
#if THRONG_HAS_NAV
#include "platform/nav/nav_agent.h"
#endif
#if THRONG_HAS_ANIM
#include "platform/anim/animator.h"
#endif

void SetMemberAgentEnabled([[maybe_unused]] CharController& member, [[maybe_unused]] bool enabled) {
#if THRONG_HAS_NAV
    if (platform::NavAgent* agent = member.agent.get()) agent->SetEnabled(enabled);
#endif
}

void PlayMemberState([[maybe_unused]] CharController& member, [[maybe_unused]] std::string_view state) {
#if THRONG_HAS_ANIM
    if (platform::Animator* anim = member.anim.get()) anim->Play(std::string(state));
#endif
}
