#pragma once
// What the game checks in a sound or music file before the mixer loads it.
#include "base/data_file.h"

// SDL plays as much of a cut-short WAV as is there. A whole file holds the
// RIFF chunk its header declares; when the header leaves that size at 0 or
// 0xFFFFFFFF, as programs that write a stream do, it holds a whole data chunk.
bool wav_is_whole(const DataFile &file);
// The tracker loader plays an Impulse Tracker module whose last patterns or
// samples are cut short; a whole module holds every part its header points
// to. Files of other kinds are left to the mixer to judge, except one too
// short to name its kind, which the mixer would refuse without closing it.
bool module_is_whole(const DataFile &file);
