#pragma once
#include <string>

// Runs the engine in a window until it is closed (or `frames` frames when >= 0).
// With `screenshot` set, the last frame is also written there as PNG.
// Returns the process exit code.
int RunWindowed(int frames, const std::string& screenshot = {});
