// A full disk for the length of a scope: files may not grow past one byte, so a store's write
// fails the way it does when the disk is full. Root is bound by it too, unlike file modes.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace platform::testing {

class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // a write then fails instead of killing us
        rlimit one = previous_;
        one.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &one);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

}  // namespace platform::testing
