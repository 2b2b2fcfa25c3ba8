// The sample's art and sound generator: what main calls.
#ifndef SAMPLE_GENERATE_GENERATE_H
#define SAMPLE_GENERATE_GENERATE_H

#include <string>

namespace sample {

/// Paints every sprite into out/sheets/<SHEET>/<SPRITE>.png and writes each sheet's
/// pivot list out/sheets/<SHEET>.pivots (for zu-sheet). Sprites of physics objects are
/// exactly their bodies' size at 20 pixels per world unit, so the shapes in
/// scripts/blocks.lua and these pictures must change together.
void paintArt(const std::string& out);

/// Writes the sound effects out/audio/<NAME>.wav and the music out/music.wav (for
/// lame): 16-bit mono at 22050 Hz, the rate the game's sound output runs at.
void makeSounds(const std::string& out);

}  // namespace sample

#endif
