// Gate rules: every operation through sign, label, parse and apply, and the labels no gate shows.
#include "crowd/gate_rule.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/scene/resources.h"

using platform::EnumNames;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One row per operation: a gate of `operand` on a half of `count`.
struct Row {
    TypeCalculate op;
    std::string_view sign;
    std::int32_t operand;
    std::string_view label;
    std::int32_t count;
    std::int64_t change;  // members that join (negative: leave) that half
    std::int64_t centre;  // members a gate on the centre line adds
};
// The change is what joins or leaves, not the resulting count: x3 on 7 makes 21, so 14 join, and
// dividing 10 by 3 leaves 3, so 7 go. On the centre line x3 adds just its operand, and the two
// shrinking operations add nothing.
const Row kRows[] = {
    {TypeCalculate::Plus, "+", 10, "+10", 3, 10, 10},
    {TypeCalculate::Minus, "-", 5, "-5", 8, -5, 0},
    {TypeCalculate::Multiply, "x", 3, "x3", 7, 14, 3},
    {TypeCalculate::Divide, "\u00F7", 3, "\u00F73", 10, -7, 0},
};

// Returns null for an operation without a row, which the round-trip test reports as a missing
// table entry.
const Row* RowFor(TypeCalculate op) {
    for (const Row& r : kRows) {
        if (r.op == op) return &r;
    }
    return nullptr;
}

// The operation the gate template of that name sets.
std::string TemplateOperation(std::string_view name) {
    // The failure texts returned here match no operation name, so a failed comparison shows which
    // lookup step went wrong. A gate component without an operation gives an empty string.
    const platform::TemplateRef source = platform::Resources::Load("Prefabs/3D/Gate " + std::string(name));
    if (!source) return "no template";
    for (const auto& component : source->root.value("components", platform::Json::array())) {
        if (component.value("type", "") == "PortalController") return component.value("typeCalculate", "");
    }
    return "no PortalController";
}

TEST(GateRule, EveryOperationRoundTripsFromSignToItsChange) {
    // Walking the enumeration's own names instead of kRows makes a newly added operation fail
    // until it has a row and a template.
    for (const auto& [name, op] : EnumNames<TypeCalculate>::values) {
        SCOPED_TRACE(name);
        const Row* row = RowFor(op);
        ASSERT_NE(row, nullptr) << "add a row for the new operation to kRows";
        EXPECT_EQ(GateSign(op), row->sign);
        const GateRule rule{op, row->operand};
        EXPECT_EQ(GateLabel(rule), row->label);
        EXPECT_EQ(ParseGateLabel(row->label), rule);
        EXPECT_EQ(GateChange(rule, row->count), row->change);
        EXPECT_EQ(CentreGateChange(rule), row->centre);
        // Negative operands survive the label too.
        const GateRule negative{op, -4};
        // For minus the label becomes "--4", which must parse as the sign followed by the operand
        // -4.
        EXPECT_EQ(ParseGateLabel(GateLabel(negative)), negative);
        EXPECT_EQ(TemplateOperation(name), name) << "each operation has its gate template";
    }
}

TEST(GateRule, NoGateTakesAHalfBelowZeroAndANegativeCountReadsAsNone) {
    for (const auto& [name, op] : EnumNames<TypeCalculate>::values) {
        SCOPED_TRACE(name);
        // The operands include both ends of the 32-bit range, where negating or multiplying in 32
        // bits would overflow.
        for (const std::int32_t v : {std::numeric_limits<std::int32_t>::min(), -1, 0, 1, 2, 7, kMax}) {
            for (const std::int32_t count : {0, 1, 6, kMax}) {
                EXPECT_GE(count + GateChange({op, v}, count), 0) << v << " on " << count;
            }
            // A count of -5 must give the same change as an empty half, for every operand.
            EXPECT_EQ(GateChange({op, v}, -5), GateChange({op, v}, 0)) << v;
            EXPECT_GE(CentreGateChange({op, v}), 0) << v;
        }
    }
}

TEST(GateRule, TheFourOperatorsLeaveAHalfAsItIsForOperandsBelowOne) {
    for (const TypeCalculate op :
         {TypeCalculate::Plus, TypeCalculate::Minus, TypeCalculate::Multiply, TypeCalculate::Divide}) {
        SCOPED_TRACE(platform::EnumName(op));
        // Plain arithmetic would empty the half for x0, add members for minus -1 and have no
        // result for a division by zero. All of these must be no change instead.
        for (const std::int32_t v : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
            EXPECT_EQ(GateChange({op, v}, 6), 0) << v;
            EXPECT_EQ(CentreGateChange({op, v}), 0) << v;
        }
    }
    // The cast comes before the multiplication, so the product of roughly 4.6e18 is formed in 64
    // bits, where it fits.
    EXPECT_EQ(GateChange({TypeCalculate::Multiply, kMax}, kMax), static_cast<std::int64_t>(kMax - 1) * kMax);
    EXPECT_EQ(GateChange({TypeCalculate::Minus, 50}, 3), -3) << "no more than the half holds";
    EXPECT_EQ(GateChange({TypeCalculate::Divide, 1}, 10), 0);
    EXPECT_EQ(GateChange({TypeCalculate::Multiply, 1}, 10), 0);
}

TEST(GateRule, AValueOutsideTheEnumerationShowsNoSignAndDoesNothing) {
    const auto stray = static_cast<TypeCalculate>(9);
    EXPECT_EQ(GateSign(stray), "");
    // With no sign the label is the bare operand, a text that the parser refuses in the next test.
    EXPECT_EQ(GateLabel({stray, 10}), "10");
    EXPECT_EQ(GateChange({stray, 10}, 4), 0);
    EXPECT_EQ(CentreGateChange({stray, 10}), 0);
}

TEST(GateRule, TextNoGateShowsIsNotARule) {
    // Each text breaks one part of the format: sign or number missing, wrong letter case, spaces,
    // trailing characters, or a number just outside 32 bits. "\xC3" is only the first byte of the
    // two-byte division sign.
    for (const std::string_view text : {"", "+", "x", "\u00F7", "10", "y3", "X3", "+ 3", "+3 ", "++3", "+3x", "*2",
                                        "\xC3", "+99999999999", "+2147483648", "x-2147483649"}) {
        EXPECT_EQ(ParseGateLabel(text), std::nullopt) << '"' << text << '"';
    }
    // The largest operand is accepted, while one more is refused above. A second minus belongs to
    // the number, but a second plus does not.
    EXPECT_EQ(ParseGateLabel("+2147483647"), (GateRule{TypeCalculate::Plus, kMax}));
    EXPECT_EQ(ParseGateLabel("--4"), (GateRule{TypeCalculate::Minus, -4}));
}

}  // namespace
