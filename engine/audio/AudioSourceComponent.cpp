/*
 * Drives one OpenAL source per component from fields that game code writes. Calls such as play
 * either act on a live voice at once or leave a request, which update turns into sound after
 * making the voice and applying the settings. The voice handle has one owner at a time, so moving,
 * removal and destruction each release it or hand it on.
 */
#include "engine/audio/AudioSourceComponent.h"

#include <AL/al.h>

#include "engine/audio/SoundBuffer.h"
#include "engine/audio/SourceSettings.h"

namespace OrbEngine {

namespace {

bool live(const AudioVoice& voice) {
    // A source name belongs to the device opening that made it, so a non-empty handle from an
    // earlier generation must not reach an al call.
    return voice && voice.generation == AudioDevice::currentGeneration();
}

} // namespace

AudioSourceComponent::~AudioSourceComponent() {
    if (AudioDevice* audio = AudioDevice::current())
        audio->releaseVoice(voice);
}

AudioSourceComponent::AudioSourceComponent(AudioSourceComponent&& other) noexcept
    : Component(other), sound(other.sound), volume(other.volume), group(other.group), pitch(other.pitch),
      loop(other.loop), autoplay(other.autoplay), spatial(other.spatial), minDistance(other.minDistance),
      maxDistance(other.maxDistance), voice(other.voice), playRequested(other.playRequested),
      voiceUnavailable(other.voiceUnavailable), playingAt(other.playingAt) {
    // The destructor of other releases whatever voice it still holds, which would be the one now
    // used here.
    other.voice = {};
}

AudioSourceComponent& AudioSourceComponent::operator=(AudioSourceComponent&& other) noexcept {
    // Without this check, self-assignment would release the component's own voice and then clear
    // the handle.
    if (this == &other)
        return *this;
    // Must come before the handle is overwritten below, or the old voice could no longer be
    // released.
    if (AudioDevice* audio = AudioDevice::current())
        audio->releaseVoice(voice);
    Component::operator=(other);
    sound = other.sound;
    volume = other.volume;
    group = other.group;
    pitch = other.pitch;
    loop = other.loop;
    autoplay = other.autoplay;
    spatial = other.spatial;
    minDistance = other.minDistance;
    maxDistance = other.maxDistance;
    voice = other.voice;
    playRequested = other.playRequested;
    voiceUnavailable = other.voiceUnavailable;
    playingAt = other.playingAt;
    other.voice = {};
    return *this;
}

void AudioSourceComponent::onRemove(Scene&) {
    playRequested = false;
    if (AudioDevice* audio = AudioDevice::current())
        audio->releaseVoice(voice);
    voice = {};
}

void AudioSourceComponent::play() {
    if (live(voice)) {
        // alSourcePlay alone would continue a paused source from where it stood; rewinding first
        // makes it start at the beginning.
        alSourceRewind(voice.source);
        alSourcePlay(voice.source);
        return;
    }
    playRequested = true;
}

void AudioSourceComponent::stop() {
    playRequested = false;
    if (live(voice))
        alSourceStop(voice.source);
}

void AudioSourceComponent::pause() {
    playRequested = false;
    if (live(voice) && sourceState(voice.source) == AL_PLAYING)
        alSourcePause(voice.source);
}

void AudioSourceComponent::resume() {
    // Only a paused source passes, because alSourcePlay would start a stopped one again from the
    // beginning.
    if (live(voice) && sourceState(voice.source) == AL_PAUSED)
        alSourcePlay(voice.source);
}

bool AudioSourceComponent::isPlaying() const {
    if (live(voice))
        return playRequested || sourceState(voice.source) == AL_PLAYING;
    return playRequested && !voiceUnavailable && AudioDevice::current() != nullptr;
}

bool AudioSourceComponent::isPaused() const {
    return live(voice) && sourceState(voice.source) == AL_PAUSED;
}

void AudioSourceComponent::update(AudioDevice& audio, const glm::vec3& position) {
    bool playOn = false; // a voice lost with its device, playing then
    if (!audio.isCurrent(voice)) {
        // Read before the handle is cleared: a non-empty but outdated voice with playingAt at 2.5
        // was playing, and continues at 2.5 seconds below.
        playOn = voice && playingAt >= 0.0f;
        voice = {};
        // No sound yet (a source made in code): the voice comes with the first update after one is set.
        if (voiceUnavailable || !sound)
            return;
        const uint32_t buffer = sound->deviceBuffer();
        if (buffer != 0)
            voice = audio.createVoice();
        if (!voice) {
            voiceUnavailable = true;
            return;
        }
        alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    }
    const SoundDesc desc{
        .volume = volume,
        .group = group,
        .pitch = pitch,
        .spatial = spatial,
        .position = position,
        .minDistance = minDistance,
        .maxDistance = maxDistance,
    };
    applySoundDesc(voice.source, desc);
    alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // A pending request wins over continuing a lost sound, so it starts from zero.
    if (playRequested) {
        playRequested = false;
        alSourceRewind(voice.source);
        alSourcePlay(voice.source);
    } else if (playOn) {
        alSourcef(voice.source, AL_SEC_OFFSET, playingAt);
        alSourcePlay(voice.source);
    }
    // Reset first, so that a paused or stopped source leaves -1 and is not continued after a
    // device loss.
    playingAt = -1.0f;
    if (sourceState(voice.source) == AL_PLAYING)
        alGetSourcef(voice.source, AL_SEC_OFFSET, &playingAt);
}

} // namespace OrbEngine
