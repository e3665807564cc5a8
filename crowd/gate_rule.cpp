#include "crowd/gate_rule.h"

#include <algorithm>
#include <charconv>

namespace {

struct Operation {
    TypeCalculate op;
    std::string_view sign;
    // Members leave the half instead of joining it.
    bool takes;
    // Change to a half of `count` (never below 0) through a gate of `operand`.
    std::int64_t (*change)(std::int64_t operand, std::int64_t count);
};

// An operand below 1 leaves a half as it is, except that Plus simply adds nobody.
constexpr Operation kOperations[] = {
    {TypeCalculate::Plus, "+", false, [](std::int64_t v, std::int64_t) { return std::max<std::int64_t>(v, 0); }},
    {TypeCalculate::Minus, "-", true, [](std::int64_t v, std::int64_t n) { return v < 1 ? 0 : -std::min(v, n); }},
    // The count at the moment of contact: x3 on a half of 7 adds 14.
    {TypeCalculate::Multiply, "x", false, [](std::int64_t v, std::int64_t n) { return v < 1 ? 0 : (v - 1) * n; }},
    // Rounds down: ÷3 leaves a half of 10 with 3.
    {TypeCalculate::Divide, "\u00F7", true, [](std::int64_t v, std::int64_t n) { return v < 1 ? 0 : n / v - n; }},
};

constexpr const Operation* Find(TypeCalculate op) {
    for (const Operation& o : kOperations) {
        if (o.op == op) return &o;
    }
    return nullptr;
}

constexpr bool EveryValueHasARule() {
    for (const auto& [name, value] : platform::EnumNames<TypeCalculate>::values) {
        if (!Find(value)) return false;
    }
    return true;
}
static_assert(EveryValueHasARule(), "a TypeCalculate value has no row in kOperations");

}  // namespace

std::string_view GateSign(TypeCalculate op) {
    const Operation* o = Find(op);
    return o ? o->sign : std::string_view{};
}

std::string GateLabel(const GateRule& rule) { return std::string(GateSign(rule.op)) + std::to_string(rule.operand); }

std::optional<GateRule> ParseGateLabel(std::string_view text) {
    for (const Operation& o : kOperations) {
        if (!text.starts_with(o.sign)) continue;
        const std::string_view digits = text.substr(o.sign.size());
        GateRule rule{o.op, 0};
        const char* end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, rule.operand);
        if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
        return rule;
    }
    return std::nullopt;
}

std::int64_t GateChange(const GateRule& rule, std::int32_t count) {
    const Operation* o = Find(rule.op);
    return o ? o->change(rule.operand, std::max<std::int64_t>(count, 0)) : 0;
}

std::int64_t CentreGateChange(const GateRule& rule) {
    const Operation* o = Find(rule.op);
    return o && !o->takes ? std::max<std::int64_t>(rule.operand, 0) : 0;
}
