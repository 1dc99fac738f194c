#pragma once

namespace quorvane {

// Registers every screen of the game under its code with the screen manager. The start-up calls
// it; so do programs that make screens without the start-up (tests, benchmarks, fuzz targets).
// Calling it again registers the same screens again.
void registerScreens();

}  // namespace quorvane
