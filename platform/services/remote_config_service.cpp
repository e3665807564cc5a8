/*
 * Names each fetch status as text; the views point to string literals, so they stay valid, and a
 * value outside the enum reads as "Failure".
 */
#include "platform/services/remote_config_service.h"

namespace platform {

std::string_view ToString(FetchStatus status) {
    switch (status) {
        case FetchStatus::NoFetchYet: return "NoFetchYet";
        case FetchStatus::Pending: return "Pending";
        case FetchStatus::Success: return "Success";
        case FetchStatus::Throttled: return "Throttled";
        case FetchStatus::Failure: return "Failure";
        case FetchStatus::Cancelled: return "Cancelled";
    }
    return "Failure";
}

}  // namespace platform
