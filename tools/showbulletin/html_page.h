// A bulletin as a web page: the caller's text screen, self-contained.
#pragma once

#include <string>

#include "tools/showbulletin/text_screen.h"

namespace bulletin {

// An HTML5 page that shows every row of the screen, 80 columns on black,
// the glyphs as Unicode text in the VGA colours; title names the bulletin.
std::string HtmlPage(const TextScreen& screen, const std::string& title);

}  // namespace bulletin
