// A sound played from an entity: a sound file from the sound cache, unpositioned or at the
// entity's world position (spatial), which the scene's update applies every frame together with
// the volume, pitch and distances written here.
//
// The device voice behind it is created at the first scene update after the component exists,
// so a scene that is loaded but not yet active stays silent; autoplay starts the sound then. The
// voice is released (and the sound stops) when the entity or its scene is destroyed. Moving the
// component moves the voice; the component cannot be copied.
#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace OrbEngine {

class SoundBuffer;

class AudioSourceComponent : public Component {
public:
    AudioSourceComponent() = default;
    ~AudioSourceComponent() override;
    AudioSourceComponent(AudioSourceComponent&& other) noexcept;
    AudioSourceComponent& operator=(AudioSourceComponent&& other) noexcept;
    AudioSourceComponent(const AudioSourceComponent&) = delete;
    AudioSourceComponent& operator=(const AudioSourceComponent&) = delete;

    void onRemove(Scene& scene) override;

    // Plays from the start (at the scene's next update when the voice does not exist yet).
    void play();
    // Stops the sound; play() starts it from the beginning again.
    void stop();
    // Holds the sound where it is; resume() continues it. A stopped sound stays stopped.
    void pause();
    // Continues a paused sound where it was.
    void resume();
    // Playing now, or asked to play at the next update (false without a device).
    bool isPlaying() const;
    // Paused by pause() and neither resumed nor stopped since.
    bool isPaused() const;
    // Once per frame from the scene: makes the voice when it has none (or lost it with the device:
    // then a sound that was playing plays on where it was), moves it to `position` (world space),
    // and starts a requested play.
    void update(AudioDevice& audio, const glm::vec3& position);

    SoundBuffer* sound = nullptr;           // null or empty: plays nothing (a sound set later plays)
    float volume = 1.0f;                    // linear gain, 0 to 1 (the device plays nothing louder than 1)
    SoundGroup group = SoundGroup::Effects; // whose volume setting it follows besides the master
    float pitch = 1.0f;                     // playback speed factor
    bool loop = false;
    bool autoplay = true; // as created; the request it made is playRequested
    bool spatial = false;
    float minDistance = 4.0f;  // world units: full volume up to here
    float maxDistance = 60.0f; // world units: silent from here on

    AudioVoice voice;
    bool playRequested = false;    // play at the next update
    bool voiceUnavailable = false; // no voice can be made (empty sound, no free voice): not retried
    // Seconds into the sound where it was playing at the last update, -1 when it was not: a voice
    // lost with its device (AudioDevice::deviceLost) plays on from there once a device is back.
    float playingAt = -1.0f;
};

} // namespace OrbEngine
