// TypeCalculate: a gate's operator.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/scene/enum_names.h"

enum class TypeCalculate : std::int32_t { Plus = 0, Minus = 1, Multiply = 2, Divide = 3 };

namespace platform {
template <>
struct EnumNames<TypeCalculate> {
    // Pairs each operator with its text name. An operator added to the enum needs a pair here too;
    // the array's size is deduced from the list and follows by itself.
    static constexpr std::array values{std::pair{"Plus", TypeCalculate::Plus}, std::pair{"Minus", TypeCalculate::Minus},
                                       std::pair{"Multiply", TypeCalculate::Multiply},
                                       std::pair{"Divide", TypeCalculate::Divide}};
};
}  // namespace platform
