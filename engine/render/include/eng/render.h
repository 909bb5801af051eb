#pragma once
// Drawing: cameras, sprites, particles, art, text and the frame backends.
#include "eng/render/art.h"
#include "eng/render/backend.h"
#include "eng/render/camera.h"
#include "eng/render/particle_system.h"
#include "eng/render/renderer.h"
#include "eng/render/sorting.h"
#include "eng/render/sprite_renderer.h"
#include "eng/render/text_renderer.h"
#include "eng/render/window_events.h"
#include "eng/render/window_settings.h"
