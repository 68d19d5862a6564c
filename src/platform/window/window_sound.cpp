// The bell: a beep when an audio device opens, else a flash of the window.
#include <SDL.h>

#include <vector>

#include "platform/window/window_backend.h"
#include "platform/window/window_x11.h"

namespace wayplan {

namespace {

using namespace std::chrono_literals;

constexpr auto flashLength = 150ms;
constexpr int beepFrequency = 880;
constexpr int beepMilliseconds = 150;

}  // namespace

void WindowBackend::bell(Machine&) {
  if (window::displayLost()) return;
  if (options_.sound && startAudio()) {
    beep();
    return;
  }
  flashUntil_ = Clock::now() + flashLength;
}

bool WindowBackend::startAudio() {
  if (audioTried_) return audioDevice_ != 0;
  audioTried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = 22050;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  SDL_AudioSpec obtained{};
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (audioDevice_ == 0) return false;
  SDL_PauseAudioDevice(audioDevice_, 0);
  return true;
}

void WindowBackend::beep() {
  // A square wave like the PC speaker's, at a moderate level.
  const int rate = 22050;
  const int count = rate * beepMilliseconds / 1000;
  const int halfWave = rate / beepFrequency / 2;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) samples[i] = (i / halfWave) % 2 ? 3000 : -3000;
  SDL_ClearQueuedAudio(audioDevice_);
  SDL_QueueAudio(audioDevice_, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

}  // namespace wayplan
