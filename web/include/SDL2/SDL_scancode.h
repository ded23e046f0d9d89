// The web build has no SDL2: the key numbering (USB usages) comes from the
// SDL scancode header that Emscripten carries, which numbers the keys alike.
#pragma once
#include <SDL/SDL_scancode.h>
