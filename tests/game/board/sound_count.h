// For the tests of the game's sounds: a real audio device that outputs
// nothing, and how many Sounds of the engine play a sound file's source.
#pragma once
#include "game/ui/sound_files.h"

// Restarts SDL's audio with its dummy driver, which runs the mixer at real
// time and outputs nothing: no sound card is needed, and none is tried.
void useSilentAudioDevice();
// Sounds registered on the file's source (playing or ended, until the
// garbage collection frees them); the game's sounds are never looping.
int soundsPlayed(SoundFile file);
// The rolling collection frees Sounds that have ended: a test that outlasts
// one of its turns (a slow machine) would see a count drop between two
// looks. Tests that count pause it while they run and resume it after.
void pauseSoundCollection();
void resumeSoundCollection();
