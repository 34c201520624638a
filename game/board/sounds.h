// The game's sounds: every file of SoundFileNames loaded once at start, on
// the engine's loader threads (a frame never waits for one), kept for the
// whole run, and played through the engine's mixer, so that the pause menu's
// master volume and "mute while away" govern them. Without an audio device,
// or with one that refuses to open, the game plays on in silence. Every
// left press on a button clicks.
//
// Main thread only.
#pragma once
#include "game/ui/sound_files.h"

// Opens the audio device, starts loading every sound and installs the
// button click and the coins' knock on the board (board_view.h). After
// qnInit.
void startGameSounds();
// Lets the sounds go to the garbage collection and removes the button
// click and the knock; qnQuit closes the device. Before qnQuit.
void stopGameSounds();

// Plays the sound once from its start, over whatever plays already. Nothing
// happens before startGameSounds.
void playGameSound(SoundFile file);
// The sound of a result: it waits for the coin that decided the match to
// land, so that the knock comes first; with no coin falling it plays now.
void playGameSoundAfterLanding(SoundFile file);
