// Opening the default sound device without the sound libraries' own complaints.
#ifndef AUDIO_OPENAL_DEFAULTDEVICE_H
#define AUDIO_OPENAL_DEFAULTDEVICE_H

#include <AL/alc.h>

namespace audio {

/// alcOpenDevice(nullptr), with what ALSA reports on this thread meanwhile held back.
/// When no device opens, the output will be silent: what ALSA said is dropped, and the
/// first time in the process standard error gets the one line "No sound device: the
/// game runs silent". When a device opens, ALSA's lines are written as ALSA writes them.
/// OpenAL Soft's own log is its setting (ALSOFT_LOGLEVEL; the program's entry keeps it
/// quiet unless the environment asks for it). Main thread.
ALCdevice* openDefaultDevice();

}  // namespace audio

#endif
