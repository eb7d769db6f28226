// The engine run as an interface in force mode, for tests of the PGN files it reads and writes.
#pragma once
#include <string>
#include <vector>

#include "support/engine_run.h"

// Runs the lines in directory (kept between runs), after "xboard" and "force".
EngineRun RunForcedIn(const std::string& directory, const std::string& input);
// The "setboard" lines savepos wrote, in order.
std::vector<std::string> SavedPositions(const EngineRun& run);
// The text without its Date tag line, which holds the day it was written.
std::string WithoutDateLine(const std::string& text);
