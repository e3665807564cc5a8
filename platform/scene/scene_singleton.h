// The live copy of a scene manager, and what happens to the others. The manager keeps its own
// static field as the name the rest of the code reads, bound to the storage here, so the
// policy stands in the field's declaration:
//
//   class GameManager : public platform::Component {
//   public:
//       using Singleton = platform::SceneSingleton<GameManager, platform::SingletonPolicy::LastWins>;
//       static inline GameManager*& Instance = Singleton::live;
//       void Start() override { Singleton::Claim(*this); ... }
//       void OnDestroy() override { Singleton::Release(*this); }
//
// Claim where the manager registers (Awake or Start), Release in OnDestroy. The field is a
// plain pointer: reading it costs nothing, and a test may still set it by hand.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace platform {

enum class SingletonPolicy : std::uint8_t {
    // The newest copy takes the field (per-level managers: the new level's copy is the one).
    LastWins,
    // The first copy keeps the field; later ones live on, unrecorded.
    FirstWins,
    // The first copy keeps the field; a later one removes its component, its object stays.
    KeepFirstDestroyComponent,
    // The first copy keeps the field; a later one destroys its whole object.
    KeepFirstDestroyObject,
};

template <class T, SingletonPolicy P>
class SceneSingleton {
public:
    static constexpr SingletonPolicy policy = P;
    // The live copy, or none.
    static inline T* live = nullptr;

    // `self` asks to be the live copy. True if it is now; false if another copy keeps the
    // field (under the KeepFirst policies `self` or its object is already on its way out).
    static bool Claim(T& self) {
        if constexpr (P == SingletonPolicy::LastWins) {
            live = &self;
            return true;
        } else {
            if (live && live != &self) {
                if constexpr (P == SingletonPolicy::KeepFirstDestroyComponent) self.gameObject().world().Destroy(self);
                if constexpr (P == SingletonPolicy::KeepFirstDestroyObject)
                    self.gameObject().world().Destroy(self.gameObject());
                return false;
            }
            live = &self;
            return true;
        }
    }

    // `self` is going: the field forgets it if it was the live copy (and only then says true).
    static bool Release(const T& self) {
        if (live != &self) return false;
        live = nullptr;
        return true;
    }
};

}  // namespace platform
