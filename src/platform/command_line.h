// How a command line of the viewer setting falls into words.
#pragma once

#include <string>
#include <vector>

namespace talven {

// Splits a command line as Windows does for a program start: blanks and tabs separate
// words, a double quote starts or ends a quoted run in which blanks are kept.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace talven
