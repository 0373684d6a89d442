/*
 * Drives OpenAL: opens and closes the default device, plays one-shot sounds from a fixed pool of
 * sources, and hands out further sources as voices. An opening succeeds only in openDefault, which
 * fills `al`, the process-wide generation and the current-device pointer together; close clears
 * them together. Methods that need the device test `al` first or walk voice lists that are empty
 * while it is closed. Voices carry the generation of their opening, which is how stale ones are
 * told apart after a reopening. Pausing is tracked by source in pausedByGame, so every path that
 * stops, reuses or frees a source must also keep that list right.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/SoundBuffer.h"
#include "engine/audio/SourceSettings.h"
#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"

namespace OrbEngine {

namespace {

// One-shots at the same moment: coins, shots, hits, ticks and clicks overlap a little, never by
// dozens.
constexpr int OneShotVoiceCount = 16;

uint32_t openGeneration = 0; // of the device open now, 0 = none
AudioDevice* openDevice = nullptr;
// Never reset by close, so a reopened device gets a new number and old voices cannot match it,
// even if OpenAL hands out the same source names again.
uint32_t generationCounter = 0;

bool contains(const std::vector<uint32_t>& list, uint32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void erase(std::vector<uint32_t>& list, uint32_t value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Applied before each clamp or max, because those comparisons are false for NaN and would let it
// through.
float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

#if defined(__linux__)
// ALSA's library reports each step of a failed open (printf-style, with its source position).
void alsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Log::getLogger()->debug("ALSA: {0}:{1} ({2}) {3}{4}{5}", file ? file : "?", line,
                            function ? function : "?", text, error ? ": " : "",
                            error ? std::to_string(error) : "");
}
#endif

// Without a sound device, OpenAL Soft writes its own error line to standard error and, through its
// ALSA output, lets ALSA's library write eight more, all before the engine's one line. ALSA's go to
// the log's debug level through its error handler (its library is only looked up here, never
// required: OpenAL Soft loads the same one); OpenAL Soft's are off unless ALSOFT_LOGLEVEL asks.
void quietenSoundLibraries() {
    // Runs its body once per process, although openDefault calls it at each attempt to open a
    // device.
    static bool done = false;
    if (done)
        return;
    done = true;
#if defined(__linux__)
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            setHandler(alsaMessage);
        // The library stays loaded: the handler is registered in it.
    }
#endif
    if (!std::getenv("ALSOFT_LOGLEVEL")) {
#if defined(_WIN32)
        _putenv_s("ALSOFT_LOGLEVEL", "0");
#else
        // The last argument 0 means do not overwrite an existing value.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
#endif
    }
}

} // namespace

// Sets gain, pitch and placement of a source, replacing non-finite values with harmless ones. The
// gain is volume times group volume: 0.5 in a group at 0.4 gives 0.2. The master volume is left
// out because it sits on the listener and would otherwise count twice.
void applySoundDesc(uint32_t source, const SoundDesc& desc) {
    const AudioDevice* device = AudioDevice::current();
    const float group = device ? device->groupVolume(desc.group) : 1.0f;
    alSourcef(source, AL_GAIN, std::max(finiteOr(desc.volume, 0.0f), 0.0f) * group);
    const float pitch = finiteOr(desc.pitch, 1.0f);
    alSourcef(source, AL_PITCH, pitch > 0.0f ? pitch : 1.0f);
    if (desc.spatial) {
        // With the defaults 4 and 60, a sound 32 units away plays at 1 - 28/56 = half its gain. A
        // maximum below the minimum, such as 10 and 5, becomes 10 and 10.001.
        const float minDistance = std::max(finiteOr(desc.minDistance, 0.0f), 0.0f);
        // The linear model divides by the width of the range.
        const float maxDistance = std::max(finiteOr(desc.maxDistance, 0.0f), minDistance + 0.001f);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, finiteOr(desc.position.x, 0.0f), finiteOr(desc.position.y, 0.0f),
                   finiteOr(desc.position.z, 0.0f));
        alSourcef(source, AL_REFERENCE_DISTANCE, minDistance);
        alSourcef(source, AL_MAX_DISTANCE, maxDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // A position of zero relative to the listener keeps the sound at the ears wherever the
        // listener goes. Both branches set relative mode, position and rolloff, since a pooled
        // source may have played the other kind before.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

// The state starts as stopped, so a query that writes nothing makes the source count as idle.
int sourceState(uint32_t source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Plain handles without a destructor: resetting `al` frees only this struct, so close must release
// the context and device first.
struct AudioDevice::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string name;
    bool reportsDisconnection = false; // ALC_EXT_disconnect: ALC_CONNECTED can be asked
};

namespace {
// The steady clock does not jump when the system time is changed, so reconnect intervals keep
// their length.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    close();
}

uint32_t AudioDevice::currentGeneration() {
    return openGeneration;
}

AudioDevice* AudioDevice::current() {
    return openDevice;
}

bool AudioDevice::open(const AudioSettings& settings) {
    // An explicit open replaces any pending search for a lost device.
    reconnecting = false;
    return openDefault(settings, false);
}

// Shared by open and checkConnection; `quiet` suppresses the error for a missing device, which
// would otherwise repeat at each attempt. The volumes are stored before any early return, so they
// hold even when nothing opens.
bool AudioDevice::openDefault(const AudioSettings& settings, bool quiet) {
    close();
    openedWith = settings;
    setMasterVolume(settings.masterVolume);
    setGroupVolume(SoundGroup::Music, settings.musicVolume);
    setGroupVolume(SoundGroup::Effects, settings.effectsVolume);
    if (!settings.enabled) {
        ORB_INFO("Audio is disabled in the settings ([audio] enabled = false): the game runs silent");
        return false;
    }
    quietenSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (!quiet)
            ORB_ERROR("No audio device could be opened: the game runs silent");
        return false;
    }
    const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    const std::string deviceName = name ? name : "(unnamed)";
    // Nothing is stored in members until the context is current, so a failure here only has to
    // undo these two handles: context first, because a device cannot be closed while it still has
    // one.
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        ORB_ERROR("The audio device {0} failed to start: the game runs silent", deviceName);
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    al = std::make_unique<Handles>(
        Handles{.device = device,
                .context = context,
                .name = deviceName,
                .reportsDisconnection = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE});
    openGeneration = ++generationCounter;
    // Skips 0 when the counter wraps, because 0 means no device.
    if (openGeneration == 0)
        openGeneration = ++generationCounter;
    openDevice = this;

    // Discards an older error, which the first check in the loop below would otherwise take for a
    // failed source.
    alGetError();
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    alDopplerFactor(0.0f);
    // The earlier setMasterVolume call ran while `al` was empty and only stored the value; here it
    // reaches the new context.
    alListenerf(AL_GAIN, master);
    setListener(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // A device with fewer sources to give ends the loop early, and the pool is simply smaller. The
    // two vectors stay parallel: oneShotStarts[i] belongs to oneShotVoices[i].
    for (int i = 0; i < OneShotVoiceCount; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            break;
        oneShotVoices.push_back(source);
        oneShotStarts.push_back(0);
    }
    voicesExhaustedLogged = false;
    ORB_INFO("Audio device: {0}", deviceName);
    return true;
}

// Has two modes. With a device open it only polls for disconnection, where the extension allows
// it; with none open it retries, provided deviceLost armed it. A device that never opened is
// therefore not searched for.
void AudioDevice::checkConnection() {
    if (al) {
        if (!al->reportsDisconnection)
            return;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(al->device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE)
            deviceLost();
        return;
    }
    if (!reconnecting || steadySeconds() < nextReconnect)
        return;
    // Moved on before the attempt, so a failed one also waits a full interval rather than retrying
    // next frame.
    nextReconnect = steadySeconds() + reconnectInterval;
    if (openDefault(openedWith, true))
        reconnecting = false;
}

void AudioDevice::deviceLost() {
    // Copied before close, which destroys the handles holding the name.
    const std::string name = al ? al->name : "(none)";
    ORB_ERROR("The audio device {0} is gone: the game runs silent until a device is there again", name);
    close();
    reconnecting = true;
    nextReconnect = steadySeconds() + reconnectInterval;
}

// Does nothing but end the pause when no device is open, so it can be called repeatedly. It leaves
// `reconnecting` alone: openDefault closes first, and a failed retry must not end the search.
void AudioDevice::close() {
    paused = false;
    pausedByGame.clear();
    if (!al)
        return;
    // Sources go while their context is still current; the context is then detached and destroyed,
    // and the device closed last.
    for (uint32_t source : oneShotVoices)
        alSourceStop(source);
    for (uint32_t source : sourceVoices)
        alSourceStop(source);
    if (!oneShotVoices.empty())
        alDeleteSources(static_cast<ALsizei>(oneShotVoices.size()), oneShotVoices.data());
    if (!sourceVoices.empty())
        alDeleteSources(static_cast<ALsizei>(sourceVoices.size()), sourceVoices.data());
    oneShotVoices.clear();
    oneShotStarts.clear();
    sourceVoices.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(al->context);
    alcCloseDevice(al->device);
    al.reset();
    openGeneration = 0;
    openDevice = nullptr;
}

void AudioDevice::setMasterVolume(float volume) {
    // A NaN volume becomes 0, and 1.7 becomes 1.
    master = std::clamp(finiteOr(volume, 0.0f), 0.0f, 1.0f);
    if (al)
        alListenerf(AL_GAIN, master);
}

void AudioDevice::setGroupVolume(SoundGroup group, float volume) {
    // Only stored: applySoundDesc reads it the next time a source's settings are applied.
    groups[static_cast<std::size_t>(group)] = std::clamp(finiteOr(volume, 0.0f), 0.0f, 1.0f);
}

void AudioDevice::setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
    if (!al)
        return;
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    // OpenAL expects six floats, forward first and then up.
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

bool AudioDevice::playSound(const std::string& name, const SoundDesc& desc) {
    // Called before loading and before the device check, so listeners hear of requests that end up
    // silent.
    if (onSoundRequested)
        onSoundRequested(name, desc);
    // Loaded even without a device, so that a missing file is reported the same way in every run.
    SoundBuffer* sound = ResourceManager::current().get<SoundBuffer>(gamePath(name));
    if (!al)
        return false;
    const uint32_t buffer = sound->deviceBuffer();
    // A sound without a device buffer takes no voice, so it cannot cut off another sound.
    const uint32_t voice = buffer != 0 ? takeOneShotVoice() : 0;
    if (voice == 0)
        return false;
    // The voice may still be playing or paused, and OpenAL refuses to change the buffer of such a
    // source.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice, AL_LOOPING, AL_FALSE);
    applySoundDesc(voice, desc);
    alSourcePlay(voice);
    return true;
}

bool AudioDevice::playSoundAt(const std::string& name, const glm::vec3& position, float volume) {
    return playSound(name, SoundDesc{.volume = volume, .spatial = true, .position = position});
}

void AudioDevice::stopSounds() {
    for (uint32_t source : oneShotVoices) {
        alSourceStop(source);
        // Dropped from the pause list as well, so the voice no longer counts as held by the pause.
        erase(pausedByGame, source);
    }
}

uint32_t AudioDevice::takeOneShotVoice() {
    // A free voice; else the oldest that the game's pause is not holding; else the oldest.
    int chosen = -1;
    for (std::size_t i = 0; i < oneShotVoices.size() && chosen < 0; ++i) {
        const int state = sourceState(oneShotVoices[i]);
        if (state == AL_INITIAL || state == AL_STOPPED)
            chosen = static_cast<int>(i);
    }
    // Pass 0 skips voices held by the pause, pass 1 accepts them. With starts 7, 3 and 5 and the
    // second voice held, the third (5) is taken; if all three are held, the second (3) is.
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
        for (std::size_t i = 0; i < oneShotVoices.size(); ++i) {
            if (pass == 0 && isPausedByGame(oneShotVoices[i]))
                continue;
            if (chosen < 0 || oneShotStarts[i] < oneShotStarts[static_cast<std::size_t>(chosen)])
                chosen = static_cast<int>(i);
        }
    }
    // Reached only when the pool is empty; 0 is not a valid source name.
    if (chosen < 0)
        return 0;
    const auto index = static_cast<std::size_t>(chosen);
    oneShotStarts[index] = ++oneShotCounter;
    // The voice now belongs to a new sound, which resumeAll and stopPaused must not treat as a
    // paused one.
    erase(pausedByGame, oneShotVoices[index]);
    return oneShotVoices[index];
}

bool AudioDevice::isPausedByGame(uint32_t source) const {
    return contains(pausedByGame, source);
}

void AudioDevice::pauseAll() {
    paused = true;
    for (const std::vector<uint32_t>* voices : {&sourceVoices, &oneShotVoices}) {
        for (uint32_t source : *voices) {
            // Sources already paused by their owner are not recorded, so resumeAll will not start
            // them. A second call adds only sounds started since the first.
            if (sourceState(source) == AL_PLAYING) {
                alSourcePause(source);
                pausedByGame.push_back(source);
            }
        }
    }
}

void AudioDevice::resumeAll() {
    for (uint32_t source : pausedByGame) {
        const bool alive = contains(sourceVoices, source) || contains(oneShotVoices, source);
        // `alive` is tested first, so a deleted source is not queried. The state check leaves
        // alone a sound that was stopped or restarted during the pause.
        if (alive && sourceState(source) == AL_PAUSED)
            alSourcePlay(source);
    }
    pausedByGame.clear();
    paused = false;
}

void AudioDevice::stopPaused() {
    for (uint32_t source : pausedByGame) {
        const bool alive = contains(sourceVoices, source) || contains(oneShotVoices, source);
        if (alive)
            alSourceStop(source);
    }
    pausedByGame.clear();
    paused = false;
}

AudioVoice AudioDevice::createVoice() {
    if (!al)
        return {};
    // Clears older errors, so the check below speaks for alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        if (!voicesExhaustedLogged)
            ORB_ERROR("The audio device has no free voice left: further audio sources stay silent");
        // Stays set until the next successful opening, which limits the message to one per
        // opening.
        voicesExhaustedLogged = true;
        return {};
    }
    sourceVoices.push_back(source);
    return AudioVoice{source, openGeneration};
}

float AudioDevice::voiceGain(const AudioVoice& voice) const {
    if (!isCurrent(voice))
        return 0.0f;
    ALfloat gain = 0.0f;
    // Reads the source's own gain, which excludes the master volume.
    alGetSourcef(voice.source, AL_GAIN, &gain);
    return gain;
}

bool AudioDevice::isCurrent(const AudioVoice& voice) const {
    // A voice from generation 1 fails here once generation 2 is open, even if a source with its
    // number exists again.
    return al && voice.generation == openGeneration && voice.source != 0;
}

void AudioDevice::releaseVoice(AudioVoice& voice) {
    // The list check keeps a leftover copy of a released voice from deleting its source twice, and
    // keeps pool voices out. The caller's voice is emptied in every case.
    if (isCurrent(voice) && contains(sourceVoices, voice.source)) {
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
        erase(sourceVoices, voice.source);
        erase(pausedByGame, voice.source);
    }
    voice = {};
}

} // namespace OrbEngine
