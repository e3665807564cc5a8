/*
 * Turns a dependency status into fixed text; a value outside the enumerators reads as
 * "Unavailable".
 */
#include "platform/services/analytics_service.h"

namespace platform {

std::string_view ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Pending: return "Pending";
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::Unavailable: return "Unavailable";
    }
    return "Unavailable";
}

}  // namespace platform
