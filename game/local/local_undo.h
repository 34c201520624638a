// Undo and hint in the local match, two people or against the computer:
// the keys' "Undo Move" and "Hint" (board_keys.h) for that screen. Never
// online, where the server owns the moves.
#pragma once

// Takes back moves until a person is to move again (movesToUndo): one
// between two people; against the computer its reply and the person's move,
// or only the person's move while the computer is still to reply. A
// finished match comes back into play, and a win taken back comes off the
// score. Nothing happens on an empty board or while a coin falls.
void undoLocalMove();
// Asks for the best column for the side to move while the match is played
// and a person is to move.
void askLocalHint();
// Once per frame of the screen: a hint that is ready marks its column.
void showReadyHint();
