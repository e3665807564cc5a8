// Enumerations as text: one table of member names per enumeration serves the loaders (a
// template names "Multiply", not 2), the analytics reports and anything else that prints one.
//
//   template <> struct EnumNames<TypeCalculate> { static constexpr std::array values{
//       std::pair{"Plus", TypeCalculate::Plus}, ... }; };
#pragma once

#include <string_view>

namespace platform {

template <class E>
struct EnumNames;

// Whether E has its table.
template <class E>
concept HasEnumNames = requires {
    EnumNames<E>::values;
};

// The member's name; empty for a value outside the table.
template <HasEnumNames E>
[[nodiscard]] constexpr std::string_view EnumName(E value) {
    for (const auto& [name, member] : EnumNames<E>::values) {
        if (member == value) return name;
    }
    return {};
}

}  // namespace platform
