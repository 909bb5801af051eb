#pragma once
// A screenshot read back for checks: RGB pixels addressed from the bottom
// left (y up, like the screen), with the few questions the picture tests ask.
#include <SDL_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

namespace testsupport {

using Rgb = std::array<int, 3>;

struct Picture {
  int w = 0, h = 0;
  std::vector<Rgb> pixels;

  bool ok() const { return w > 0 && h > 0; }
  Rgb at(int x, int yFromBottom) const { return pixels[size_t(yFromBottom) * size_t(w) + size_t(x)]; }

  static bool Near(Rgb got, Rgb want, int tolerance) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
  }
  // How many colours a sample every `step` pixels finds: a blank picture has few.
  size_t DistinctColours(int step) const {
    std::set<Rgb> colours;
    for (int y = 0; y < h; y += step)
      for (int x = 0; x < w; x += step) colours.insert(at(x, y));
    return colours.size();
  }
  // The share of pixels sampled every 5 pixels in [x0, x1) x [y0, y1) that lie
  // within `tolerance` of `colour`.
  double Share(Rgb colour, int tolerance, int x0, int y0, int x1, int y1) const {
    int near = 0, all = 0;
    for (int y = y0; y < y1; y += 5)
      for (int x = x0; x < x1; x += 5) {
        ++all;
        near += Near(at(x, y), colour, tolerance);
      }
    return all ? double(near) / all : 0;
  }
};

// Reads a PNG; an empty picture (ok() false) when it cannot be read.
inline Picture LoadPicture(const std::filesystem::path& file) {
  Picture pic;
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) return pic;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return pic;
  pic.w = s->w, pic.h = s->h;
  pic.pixels.resize(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch;
    for (int x = 0; x < s->w; ++x)
      pic.pixels[size_t(y) * size_t(s->w) + size_t(x)] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
  }
  SDL_FreeSurface(s);
  return pic;
}

}  // namespace testsupport
