#pragma once
// Sound: clips, sources and the backends they play through.
#include "eng/audio/audio_backend.h"
#include "eng/audio/audio_clip.h"
#include "eng/audio/audio_source.h"
