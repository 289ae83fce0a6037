// The editions load the token library when they start instead of through the program
// loader. A library missing from lib/ then ends the start with a message on screen,
// where the loader would only print a line on a terminal the user never sees.
#pragma once

#include <string>

namespace vexakey::app {

struct TokenLibraryLoad {
  bool loaded = false;
  std::string detail;  // the loader's own words when it failed
};

// Loads libUTAPI.so (and through it libUTCommand.so) once; later calls return the
// first outcome.
const TokenLibraryLoad& LoadTokenLibrary();

// The text shown when the library cannot be loaded: no language has been chosen yet,
// so it is told in all three.
std::string MissingTokenLibraryText(const std::string& detail);

// Prints the text on stderr and shows it in a message box; returns the exit code.
int ReportMissingTokenLibrary(int argc, char** argv, const std::string& detail);

}  // namespace vexakey::app