// Gate rules: what each TypeCalculate shows on a gate's label and what it does to the half on
// the gate's side. The gate (PortalController), the crowd (PlayerController::TriggerPortal) and
// the bot all go through these, so an operation lives in one row of gate_rule.cpp.
//
// A new operation: its value in crowd/type_calculate.h (and its EnumNames entry), its row in
// crowd/gate_rule.cpp, its template assets/Prefabs/3D/Gate <Name>.json, and its row in
// tests/crowd/gate_rule_test.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crowd/type_calculate.h"

struct GateRule {
    TypeCalculate op = TypeCalculate::Plus;
    std::int32_t operand = 0;

    friend bool operator==(const GateRule&, const GateRule&) = default;
};

// The operator's sign: "+", "-", "x", "÷" (U+00F7, two bytes of UTF-8); empty for a value
// outside the enumeration.
[[nodiscard]] std::string_view GateSign(TypeCalculate op);

// The label a gate shows: the sign, then the operand in decimal ("+10", "x3"; a negative operand
// keeps its own minus: "+-4").
[[nodiscard]] std::string GateLabel(const GateRule& rule);

// The rule a label shows, as a player reads it; nothing for text that no gate shows.
[[nodiscard]] std::optional<GateRule> ParseGateLabel(std::string_view text);

// Members a gate adds to the half of `count` on its side, or, when negative, how many leave it
// (never more than the half holds). A count below 0 reads as 0. 64 bits: the largest operand
// times any count fits.
[[nodiscard]] std::int64_t GateChange(const GateRule& rule, std::int32_t count);

// Members a gate on the centre line adds: they join neither half, so nobody leaves one.
[[nodiscard]] std::int64_t CentreGateChange(const GateRule& rule);
