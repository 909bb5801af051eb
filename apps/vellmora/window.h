#pragma once

// Runs the engine in a window until it is closed (or `frames` frames when >= 0).
// Returns the process exit code.
int RunWindowed(int frames);
