#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/model/backend.h"

namespace wayplan::window {

// Ctrl+C and Ctrl+Break.
bool isBreakKey(SDL_Keycode key, Uint16 modifiers);
// Alt+Enter.
bool isFullscreenToggle(SDL_Keycode key, Uint16 modifiers);

// The console code of a key press: the special keys, Enter, Backspace, Esc and Tab. Printable
// characters give nothing here: they come as text input, which respects the keyboard layout.
std::optional<KeyInput> keyFromKeyDown(SDL_Keycode key, Uint16 modifiers);

// The characters of a text input event in code page 437; those it lacks are dropped.
std::vector<KeyInput> keysFromText(std::string_view utf8);

}  // namespace wayplan::window
