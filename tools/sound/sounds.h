// The game's sounds, one function each. All are mono at SampleRate and end
// finished: no DC, faded edges, their peak set (the table below). Vorbis
// overshoots a little, so every peak leaves at least 2 dB below full scale.
//
// | file                | length | peak    | what it is                                    |
// |---------------------|--------|---------|-----------------------------------------------|
// | rd/land1..6.ogg     | 0.15 s | -5 dBFS | a coin's wooden knock, one file a board row,  |
// |                     |        |         | each a little harder and higher than below    |
// | rd/win.ogg          | 1.10 s | -3 dBFS | C5 E5 G5 C6 rising quickly on a bright mallet |
// | rd/loss.ogg         | 1.30 s | -5 dBFS | G4 Eb4 C4 falling slowly, soft and mellow     |
// | rd/draw.ogg         | 0.90 s | -4 dBFS | C5 G4 C5: away and back to where it began     |
// | rd/match_start.ogg  | 0.80 s | -4 dBFS | D5 D5 A5: "ready, steady, go"                 |
// | rd/invite.ogg       | 1.00 s | -4 dBFS | E6 C6 on a warm bell: a doorbell's ding-dong  |
// | rd/click.ogg        | 0.05 s | -15 dBFS | a soft tick of a button, well below the rest |
//
// The knock is one file a row rather than one file played faster for higher
// rows: the mixer resamples without interpolation, which adds grit to a
// sound played at a speed other than 1, and a harder strike changes more
// than the pitch (the higher modes ring louder), which a speed cannot do.
#pragma once

#include "tools/sound/synth.h"

// `row` 0 is the bottom row, 5 the top.
Signal landingKnock(int row);
Signal buttonClick();

Signal winJingle();
Signal lossJingle();
Signal drawJingle();
Signal matchStartJingle();
Signal inviteChime();
