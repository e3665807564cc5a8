#pragma once

#include <cstring>

namespace testkit {

// Equal to the last bit, down to the sign of a zero and a NaN's payload.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace testkit
