/*
 * Plays the executable's WAVE resource `id` asynchronously, leaving a sound already playing
 * undisturbed.
 */
#include "framework/sound.h"

#include <windows.h>

#include <mmsystem.h>

namespace svt {

bool PlayProgramSound(int id) {
    return PlaySoundW(MAKEINTRESOURCEW(id), GetModuleHandleW(nullptr),
                      SND_RESOURCE | SND_ASYNC | SND_NOSTOP) != FALSE;
}

}  // namespace svt
