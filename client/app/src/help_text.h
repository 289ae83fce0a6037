// What "--help" prints: the edition's command line, in English. The manual pages of the
// installed commands are made from this text by the build, so the two always agree.
#pragma once

#include <span>
#include <string_view>

namespace vexakey::app {

// "--help" as the one argument after the program's path.
bool AsksForHelp(std::span<char* const> arguments);

// The text "--help" prints for the administrator edition or the user edition, ending
// with a line end. Told by a flag, not the edition itself, so that the command line needs
// nothing of what an edition starts with.
std::string_view HelpText(bool administrator);

}  // namespace vexakey::app