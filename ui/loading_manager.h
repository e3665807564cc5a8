// LoadingManager: the loading screen. Fills its bar in 101 steps of 0.01, starts loading the
// game scene in the background at step 50 with its activation held back, and lets it take over
// once step 100 is done.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace platform {
class AsyncOperation;
class Image;
class Text;
}  // namespace platform

class LoadingManager : public platform::Component {
public:
    platform::Ref<platform::Image> imageLoading;
    platform::Ref<platform::Text> txtLoading;

    [[nodiscard]] std::int32_t step() const { return dem; }
    [[nodiscard]] bool loadStarted() const { return asyncOperation != nullptr; }
    // The caption's dots, one more every half second; the screen does not run it.
    platform::Routine CoLoadingText();

    void Start() override;
    void Update() override;

    static void RegisterType();

private:
    platform::Routine CoWaitLoading();
    platform::Routine LoadScene();

    std::int32_t dem = 0;
    std::shared_ptr<platform::AsyncOperation> asyncOperation;
};
