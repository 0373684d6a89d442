// Holds an entity's script. onRemove calls the script's onDestroy (only when the entity is
// destroyed, not when its whole scene goes).
#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace OrbEngine {

class Event;
class NativeScript;

class ScriptComponent : public Component {
public:
    void onRemove(Scene& scene) override;
    // Offers one event to the script: scroll, button press, mouse move, key press or window
    // focus, in that order of tests; other event kinds never reach scripts.
    void onEvent(Event& event);

    std::shared_ptr<NativeScript> script;
};

} // namespace OrbEngine
