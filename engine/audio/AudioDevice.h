// The sound output: one OpenAL device and context, opened by the application at start-up and
// closed when the engine context goes, after every scene and sound buffer. It owns the listener,
// the master volume, a small pool of voices for one-shot sounds, and the bookkeeping of the voices
// that audio sources hold.
//
// Without a device (sound disabled in the settings, no output present, or one that fails to open)
// it stays closed: one line is logged at start-up and everything plays nothing, never failing.
//
// A device that goes away while the game runs (a headset unplugged) is noticed once a frame
// (checkConnection): one line is logged, the device is closed, and the default device is opened
// again as soon as there is one (tried once a second); audio sources that were playing then play
// on from where they were. One-shot sounds of the lost device are not replayed.
//
// A voice (AudioVoice) stays valid until it is released or the device closes; voices of an earlier
// opening are recognised by their generation and ignored. Main thread only.
#pragma once

#include <array>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/AudioSettings.h"

namespace OrbEngine {

class SoundBuffer;

// One playing slot of the device (an OpenAL source), as held by an audio source component.
struct AudioVoice {
    uint32_t source = 0;
    uint32_t generation = 0; // the device opening it belongs to; 0 = none
    // True while the voice holds a source of some device opening.
    explicit operator bool() const { return generation != 0; }
};

// Which volume setting a sound follows besides the master volume: the game's music, or every
// other sound.
enum class SoundGroup : uint8_t { Effects = 0, Music = 1 };

// How a sound is played.
struct SoundDesc {
    float volume = 1.0f; // linear gain, 0 and up (times its group's volume)
    SoundGroup group = SoundGroup::Effects;
    float pitch = 1.0f;        // playback speed factor, above 0
    bool spatial = false;      // false: unpositioned, the same in both ears
    glm::vec3 position{0.0f};  // world units; spatial only
    float minDistance = 4.0f;  // world units: full volume up to this distance from the listener
    float maxDistance = 60.0f; // world units: silent from this distance on (linear in between)
};

class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output device unless the settings disable sound, and applies the master
    // volume. Logs "Audio device: <name>" on success; one info line when disabled; one error line
    // when no device opens. Returns whether a device is open. Closes an earlier opening first.
    bool open(const AudioSettings& settings);
    // Stops everything and closes the device; voices and device buffers of this opening go with it.
    void close();
    // Once a frame (the scene's audio update): when the open device reports that it is gone
    // (ALC_CONNECTED), calls deviceLost; after such a loss, tries every `reconnectInterval` seconds
    // to open the default device again with the settings of the last opening, quietly until one
    // opens ("Audio device: <name>" then).
    void checkConnection();
    // What happens when the device is gone: one error line naming it, the device closed, and the
    // reopening attempts of checkConnection armed. (Tests call it: no output here disconnects.)
    void deviceLost();
    // Whether a lost device is waiting to be replaced.
    bool isReconnecting() const { return reconnecting; }
    float reconnectInterval = 1.0f; // seconds between attempts to reopen a lost device
    // True while a sound device is open (none before open(), after close() and while a lost device is away).
    bool isOpen() const { return al != nullptr; }
    // The generation of the open device, 0 when none is open (one device per process).
    static uint32_t currentGeneration();
    // The device open now, or null. For owners of voices and buffers that may outlive the engine
    // context's members during shutdown.
    static AudioDevice* current();

    // Linear gain applied to everything, clamped to 0 to 1. Kept while closed.
    void setMasterVolume(float volume);
    // The master gain, 0 to 1.
    float masterVolume() const { return master; }
    // A group's gain, clamped to 0 to 1, kept while closed. Audio sources follow a change at their
    // next update; one-shot sounds already playing keep the gain they started with.
    void setGroupVolume(SoundGroup group, float volume);
    // The group's gain, 0 to 1.
    float groupVolume(SoundGroup group) const { return groups[static_cast<std::size_t>(group)]; }

    // Where the sounds are heard from: a position and the listener's forward and up directions.
    void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);

    // --- One-shot sounds (the scripts' API) --------------------------------------------------
    // Plays the sound file `name` (relative to assets/game/, loaded once through the sound cache)
    // once, to its end. Returns whether it plays: false without a device or for an unreadable
    // file. When every one-shot voice is busy the one started longest ago is cut off.
    bool playSound(const std::string& name, const SoundDesc& desc = {});
    // The same at a world position, with the default distances.
    bool playSoundAt(const std::string& name, const glm::vec3& position, float volume = 1.0f);
    // Stops every one-shot sound.
    void stopSounds();

    // --- Pausing the game ---------------------------------------------------------------------
    // Pauses every sound that is playing now (audio sources and one-shots) and remembers them.
    // Sounds started afterwards (a pause menu's clicks) play normally and are left alone.
    void pauseAll();
    // Resumes exactly the sounds pauseAll paused that still exist; nothing when none are paused.
    void resumeAll();
    // Stops the sounds pauseAll paused instead of resuming them (the game is left from its pause
    // screen) and ends the pause.
    void stopPaused();
    // True between pauseAll and resumeAll (or stopPaused).
    bool isPaused() const { return paused; }

    // Every one-shot request, playable or not, with its sound name (tests and tools listen).
    std::function<void(const std::string& name, const SoundDesc& desc)> onSoundRequested;

    // --- Voices of audio sources ----------------------------------------------------------------
    // A new voice, or an empty one (logged once) when closed or the device has no more.
    AudioVoice createVoice();
    // Stops and frees the voice, and empties it; nothing for a voice of another opening.
    void releaseVoice(AudioVoice& voice);
    // Whether the voice belongs to the device's present opening (a lost device's voices do not).
    bool isCurrent(const AudioVoice& voice) const;
    // The gain the device plays the voice at (its volume times its group's); 0 for a voice of
    // another opening.
    float voiceGain(const AudioVoice& voice) const;
    // Voices held by audio sources now (statistics and leak checks).
    std::size_t sourceVoiceCount() const { return sourceVoices.size(); }

private:
    bool openDefault(const AudioSettings& settings, bool quiet);
    uint32_t takeOneShotVoice();
    bool isPausedByGame(uint32_t source) const;

    // OpenAL's device and context while one is open (defined beside the calls that use them: the
    // library's releases name their handle types differently).
    struct Handles;
    std::unique_ptr<Handles> al;
    float master = 0.8f;
    std::array<float, 2> groups{1.0f, 1.0f}; // by SoundGroup
    AudioSettings openedWith;                // of the last opening, for reopening a lost device
    bool reconnecting = false;               // a lost device waits to be replaced
    double nextReconnect = 0.0;              // seconds on the steady clock
    bool paused = false;
    bool voicesExhaustedLogged = false;
    std::vector<uint32_t> oneShotVoices;
    std::vector<uint64_t> oneShotStarts; // start order of each one-shot voice
    uint64_t oneShotCounter = 0;
    std::vector<uint32_t> sourceVoices; // voices held by audio sources
    std::vector<uint32_t> pausedByGame;
};

} // namespace OrbEngine
