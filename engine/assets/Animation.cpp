#include "engine/assets/Animation.h"

#include "engine/scene/MeshRendererComponents.h"

namespace OrbEngine {

void updateAnimation(AnimatedMeshRendererComponent& component, Timestep ts) {
    (void)component;
    (void)ts;
}

} // namespace OrbEngine
