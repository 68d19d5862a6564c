#include "platform/window/window_keys.h"

#include "platform/console.h"
#include "platform/model/cp437.h"

namespace wayplan::window {

namespace {

KeyInput character(std::uint8_t code) {
  return {KeyInput::Kind::character, code};
}
KeyInput special(std::uint8_t code) {
  return {KeyInput::Kind::special, code};
}

bool ctrlOnly(Uint16 modifiers) {
  return (modifiers & KMOD_CTRL) != 0 && (modifiers & (KMOD_ALT | KMOD_GUI)) == 0;
}

// The keypad's cursor keys, which act as such while Num Lock is off.
std::optional<SDL_Keycode> keypadCursorKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_8:
      return SDLK_UP;
    case SDLK_KP_2:
      return SDLK_DOWN;
    case SDLK_KP_4:
      return SDLK_LEFT;
    case SDLK_KP_6:
      return SDLK_RIGHT;
    case SDLK_KP_9:
      return SDLK_PAGEUP;
    case SDLK_KP_3:
      return SDLK_PAGEDOWN;
    case SDLK_KP_7:
      return SDLK_HOME;
    case SDLK_KP_1:
      return SDLK_END;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool isBreakKey(SDL_Keycode key, Uint16 modifiers) {
  return ctrlOnly(modifiers) && (key == SDLK_c || key == SDLK_PAUSE || key == SDLK_CANCEL);
}

bool isFullscreenToggle(SDL_Keycode key, Uint16 modifiers) {
  return (modifiers & KMOD_ALT) != 0 && (key == SDLK_RETURN || key == SDLK_KP_ENTER);
}

std::optional<KeyInput> keyFromKeyDown(SDL_Keycode key, Uint16 modifiers) {
  if ((modifiers & KMOD_NUM) == 0)
    if (const std::optional<SDL_Keycode> cursorKey = keypadCursorKey(key)) key = *cursorKey;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return character(keyEnter);
    case SDLK_BACKSPACE:
      return character(keyBackspace);
    case SDLK_ESCAPE:
      return character(27);
    case SDLK_TAB:
      return character(9);
    case SDLK_UP:
      return special(scan::up);
    case SDLK_DOWN:
      return special(scan::down);
    case SDLK_LEFT:
      return special(ctrl ? scan::ctrlLeft : scan::left);
    case SDLK_RIGHT:
      return special(ctrl ? scan::ctrlRight : scan::right);
    case SDLK_PAGEUP:
      return special(scan::pageUp);
    case SDLK_PAGEDOWN:
      return special(scan::pageDown);
    case SDLK_HOME:
      return special(scan::home);
    case SDLK_END:
      return special(scan::end);
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10)
    return special(static_cast<std::uint8_t>(scan::f1 + (key - SDLK_F1)));
  return std::nullopt;
}

std::vector<KeyInput> keysFromText(std::string_view utf8) {
  std::vector<KeyInput> keys;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = decodeUtf8(utf8, pos);
    if (const std::optional<std::uint8_t> byte = unicodeToCp437(c))
      keys.push_back(character(*byte));
  }
  return keys;
}

}  // namespace wayplan::window
