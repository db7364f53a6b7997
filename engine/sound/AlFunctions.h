#pragma once
// The OpenAL function table. Every AL and ALC call of the sound engine goes
// through al().name(...), so tests can wrap an entry (count the calls, then
// pass them on) without replacing OpenAL itself.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace keld {

// One row per function: X(name, result type, argument types...).
// clang-format off
#define KELD_AL_FUNCTIONS(X) \
    X(alcOpenDevice, ALCdevice*, const ALCchar*) \
    X(alcCloseDevice, ALCboolean, ALCdevice*) \
    X(alcCreateContext, ALCcontext*, ALCdevice*, const ALCint*) \
    X(alcDestroyContext, void, ALCcontext*) \
    X(alcMakeContextCurrent, ALCboolean, ALCcontext*) \
    X(alcGetCurrentContext, ALCcontext*) \
    X(alcGetContextsDevice, ALCdevice*, ALCcontext*) \
    X(alcGetError, ALCenum, ALCdevice*) \
    X(alcIsExtensionPresent, ALCboolean, ALCdevice*, const ALCchar*) \
    X(alcLoopbackOpenDeviceSOFT, ALCdevice*, const ALCchar*) \
    X(alcIsRenderFormatSupportedSOFT, ALCboolean, ALCdevice*, ALCsizei, ALCenum, ALCenum) \
    X(alcRenderSamplesSOFT, void, ALCdevice*, ALCvoid*, ALCsizei) \
    X(alGetError, ALenum) \
    X(alGetString, const ALchar*, ALenum) \
    X(alDistanceModel, void, ALenum) \
    X(alGetInteger, ALint, ALenum) \
    X(alGenSources, void, ALsizei, ALuint*) \
    X(alDeleteSources, void, ALsizei, const ALuint*) \
    X(alIsSource, ALboolean, ALuint) \
    X(alSourcei, void, ALuint, ALenum, ALint) \
    X(alSourcef, void, ALuint, ALenum, ALfloat) \
    X(alSource3f, void, ALuint, ALenum, ALfloat, ALfloat, ALfloat) \
    X(alGetSourcei, void, ALuint, ALenum, ALint*) \
    X(alGetSourcef, void, ALuint, ALenum, ALfloat*) \
    X(alGetSource3f, void, ALuint, ALenum, ALfloat*, ALfloat*, ALfloat*) \
    X(alSourcePlay, void, ALuint) \
    X(alSourcePause, void, ALuint) \
    X(alSourceStop, void, ALuint) \
    X(alSourceRewind, void, ALuint) \
    X(alSourceQueueBuffers, void, ALuint, ALsizei, const ALuint*) \
    X(alSourceUnqueueBuffers, void, ALuint, ALsizei, ALuint*) \
    X(alGenBuffers, void, ALsizei, ALuint*) \
    X(alDeleteBuffers, void, ALsizei, const ALuint*) \
    X(alIsBuffer, ALboolean, ALuint) \
    X(alBufferData, void, ALuint, ALenum, const ALvoid*, ALsizei, ALsizei) \
    X(alListener3f, void, ALenum, ALfloat, ALfloat, ALfloat) \
    X(alListenerfv, void, ALenum, const ALfloat*) \
    X(alGetListener3f, void, ALenum, ALfloat*, ALfloat*, ALfloat*) \
    X(alGetListenerfv, void, ALenum, ALfloat*)
// clang-format on

struct AlFunctions {
#define KELD_AL_FUNCTION_POINTER(name, result, ...) result (*name)(__VA_ARGS__) = nullptr;
    KELD_AL_FUNCTIONS(KELD_AL_FUNCTION_POINTER)
#undef KELD_AL_FUNCTION_POINTER
};

// The process's table, filled with OpenAL Soft's functions before first use.
AlFunctions& al();

// Puts OpenAL Soft's own functions back into every entry (after a test
// wrapped some).
void restoreAlFunctions();

}  // namespace keld
