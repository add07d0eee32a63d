// A bulletin as a picture: the rows it writes, drawn with a console font.
#pragma once

#include <string>

#include "tools/showbulletin/psf_font.h"
#include "tools/showbulletin/text_screen.h"

namespace bulletin {

// The PNG file, made through libpng, of the screen's used rows, each cell one
// glyph of the font (640 by 16 pixels a row with an 8x16 font), ink in the
// cell's VGA colour on black. Throws std::runtime_error when libpng fails.
std::string PngPicture(const TextScreen& screen, const PsfFont& font);

}  // namespace bulletin
