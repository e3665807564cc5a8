// CountLabels: keeps every head-count label readable. It shows the live count of each track
// enemy group and of the squad above them, in the enemies' colour, and after the camera has
// moved each frame it stands every count label (the halves' first) at the nearest free height
// over its crowd: clear of the gate labels, the interface's text and the count labels placed
// before it. A label with no free height is hidden for that frame rather than run into another.
// Late updates run in the order components were attached, so it sits on an object after the
// camera rig's in the scene (the crowd): it places labels where the camera now looks from.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/ui/rect_transform.h"

namespace platform {
class Camera;
class Text;
class TextMesh;
}  // namespace platform

class EnemyGroupController;
class EnemyGroupEndingController;

class CountLabels : public platform::Component {
public:
    // Enemy labels stand this high over their group's middle, and show only for groups ahead
    // of the crowd and at most this far.
    float enemyLabelHeight = 1.1f;
    float showWithin = 40.0f;
    // Added around every estimated rectangle, in screen pixels.
    float marginPixels = 6.0f;

    void LateUpdate() override;

    // Every count label it places, halves first; for checks that read the screen.
    [[nodiscard]] std::vector<const platform::TextMesh*> Labels() const;

    static void RegisterType();

private:
    struct Placed {
        platform::Ref<platform::TextMesh> label;
        platform::Vec3 rest{0.0f};  // local position it prefers
        float lift = 0.0f;          // the height it stood at last frame, over `rest`
    };
    struct EnemyLabel {
        Placed placed;
        platform::Ref<EnemyGroupController> group;
        platform::Ref<EnemyGroupEndingController> squad;
    };

    void Scan();
    void Track(Placed& placed, const float* lifts, std::size_t count, const platform::Camera& camera);
    [[nodiscard]] bool Free(const platform::Rect& rect) const;
    void AddObstacle(const platform::TextMesh& label, const platform::Camera& camera);
    // Counts, shows or hides and moves one enemy label; false when it shows nothing now.
    bool Refresh(EnemyLabel& enemy, float crowdZ, bool ending);

    platform::ObjectHandle scannedFor_;  // the game manager whose level was scanned
    Placed left_, right_;
    std::vector<EnemyLabel> enemies_;
    std::vector<platform::Ref<platform::TextMesh>> gateLabels_;
    std::vector<platform::Ref<platform::Text>> hudTexts_;
    std::vector<platform::Rect> taken_;  // this frame's rectangles, reused
};
