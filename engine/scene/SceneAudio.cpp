// The scene's side of sound: creating audio source components from their descriptions (and from
// their scene-file elements), and the per-frame update that follows the primary camera with the listener and
// the entities with their sources.
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceManager.h"
#include "engine/scene/CameraComponent.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransformComponent.h"

namespace OrbEngine {

// The description is copied over first, then the checks overwrite just the fields that fail, so a
// bad value costs an error line and a default but still gives a component. Two checks depend on
// earlier results: the maximum distance is compared with the corrected minimum, and the voice flag
// with the sound that was found.
AudioSourceComponent& Scene::createComponent(Entity entity, const AudioSourceDesc& desc) {
    AudioSourceComponent component;
    component.entity = entity;
    component.volume = desc.volume;
    component.pitch = desc.pitch;
    component.loop = desc.loop;
    component.autoplay = desc.autoplay;
    component.spatial = desc.spatial;
    component.minDistance = desc.minDistance;
    component.maxDistance = desc.maxDistance;
    component.playRequested = desc.autoplay;

    const auto where = [&](const char* attribute) {
        return name + ": <AudioSourceComponent> of entity " + std::to_string(entity) + " " + attribute;
    };
    // The comparison is negated so that NaN is caught: NaN >= 0 is false, which makes the test
    // true. Infinity passes the comparison and needs isfinite. So -0.5, NaN and infinity end up as
    // 1 here, and 1.5 goes to the branch below.
    if (!(desc.volume >= 0.0f) || !std::isfinite(desc.volume)) {
        ORB_ERROR("{0} {1}: not a volume of 0 or more; using 1", where("volume"), desc.volume);
        component.volume = 1.0f;
    } else if (desc.volume > 1.0f) {
        // The device plays no source louder than its own sound (OpenAL's gain limit of 1).
        ORB_ERROR("{0} {1}: louder than the sound itself, which is the most a source plays; using 1",
                  where("volume"), desc.volume);
        component.volume = 1.0f;
    }
    // An empty group and "effects" are accepted silently and leave the group the component started
    // with; an unknown word does the same but is logged.
    if (desc.group == "music") {
        component.group = SoundGroup::Music;
    } else if (!desc.group.empty() && desc.group != "effects") {
        ORB_ERROR("{0} \"{1}\": not music or effects; using effects", where("group"), desc.group);
    }
    if (!(desc.pitch > 0.0f) || !std::isfinite(desc.pitch)) {
        ORB_ERROR("{0} {1}: not a pitch above 0; using 1", where("pitch"), desc.pitch);
        component.pitch = 1.0f;
    }
    if (!(desc.minDistance >= 0.0f) || !std::isfinite(desc.minDistance)) {
        ORB_ERROR("{0} {1}: not a distance of 0 or more; using 4", where("min-distance"), desc.minDistance);
        component.minDistance = 4.0f;
    }
    // Compared with component.minDistance, not the description's, so this must stay below the
    // minimum's check. With a minimum of -1 and a maximum of 3, the minimum becomes 4, 3 is not
    // beyond it, and the maximum becomes 64.
    if (!(desc.maxDistance > component.minDistance) || !std::isfinite(desc.maxDistance)) {
        ORB_ERROR("{0} {1}: not beyond min-distance {2}; using {3}", where("max-distance"), desc.maxDistance,
                  component.minDistance, component.minDistance + 60.0f);
        component.maxDistance = component.minDistance + 60.0f;
    }

    if (desc.assetFile.empty()) {
        ORB_ERROR("{0}: no sound file given; it plays nothing", where("asset-file"));
    } else {
        component.sound = ResourceManager::current().get<SoundBuffer>(gamePath(desc.assetFile));
        // OpenAL positions mono buffers only, so a stereo sound loses its spatial flag rather than
        // its playback.
        if (component.spatial && component.sound->channels == 2) {
            ORB_ERROR("{0} \"{1}\": a stereo sound cannot be placed in space; playing it unpositioned",
                      where("asset-file"), desc.assetFile);
            component.spatial = false;
        }
    }
    // A source without samples is still added, marked as having no voice, so the entity keeps its
    // component and the caller gets a valid reference.
    if (!component.sound || component.sound->empty())
        component.voiceUnavailable = true;
    return components->add(std::move(component));
}

void Scene::updateAudio() {
    AudioDevice* audio = AudioDevice::current();
    if (!audio)
        return;

    for (CameraComponent& camera : view<CameraComponent>()) {
        if (!camera.primary)
            continue;
        // The matrix columns are the camera's axes in world space: column 1 is up, column 2 points
        // backwards (hence the minus sign) and column 3 is the position. Normalizing takes out the
        // entity's scale.
        const glm::mat4& world = get<TransformComponent>(camera.entity).worldMatrix;
        const glm::vec3 forward = glm::normalize(-glm::vec3(world[2]));
        const glm::vec3 up = glm::normalize(glm::vec3(world[1]));
        audio->setListener(glm::vec3(world[3]), forward, up);
        // The first primary camera wins. Without one the listener is not set this frame, yet the
        // sources below are still updated.
        break;
    }

    auto& transforms = view<TransformComponent>();
    for (AudioSourceComponent& source : view<AudioSourceComponent>())
        source.update(*audio, glm::vec3(transforms.get(source.entity).worldMatrix[3]));
}

namespace {

void readAudioSource(ComponentElement& in) {
    AudioSourceDesc d;
    d.assetFile = in.string("asset-file", "");
    d.volume = in.number("volume", 1.0f);
    d.group = in.string("group", "");
    d.pitch = in.number("pitch", 1.0f);
    d.loop = in.boolean("loop", false);
    d.autoplay = in.boolean("autoplay", true);
    d.spatial = in.boolean("spatial", false);
    d.minDistance = in.number("min-distance", 4.0f);
    d.maxDistance = in.number("max-distance", 60.0f);
    // A check has no scene: the attributes are read, but no component is made and no sound is
    // loaded.
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

} // namespace

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSourceComponent>("AudioSourceComponent", readAudioSource);
}

} // namespace OrbEngine
