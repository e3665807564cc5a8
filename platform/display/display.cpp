/*
 * Holds a pointer to the bound settings; while it is null, reads and writes go to a default state.
 */
#include "platform/display/display.h"

namespace platform {

namespace {
DisplayState gFallback;
DisplayState* gBound = nullptr;
}  // namespace

void Display::Bind(DisplayState* state) { gBound = state; }
DisplayState& Display::State() { return gBound ? *gBound : gFallback; }

}  // namespace platform
