// Speech through the espeak-ng library (see speech.h).
#include "speech.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace {

constexpr int kRate = 22050;

std::mutex g_lock;
bool g_tried = false;
bool g_ready = false;

// The library hands the samples over in pieces, with the call's own vector as user data.
int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
    auto* pcm = static_cast<std::vector<int16_t>*>(events->user_data);
    pcm->insert(pcm->end(), wav, wav + count);
  }
  return 0;
}

// Starts the library once; the caller holds the lock.
bool Start() {
  if (!g_tried) {
    g_tried = true;
    // Synchronous: each espeak_Synth returns when the callback has had every sample.
    // espeakINITIALIZE_DONT_EXIT: a missing voice folder must not end mkdata.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate == kRate) {
      espeak_SetSynthCallback(Collect);
      g_ready = espeak_SetVoiceByName("en") == EE_OK;
    }
  }
  return g_ready;
}

}  // namespace

bool MkSpeechAvailable() {
  std::lock_guard<std::mutex> hold(g_lock);
  return Start();
}

std::vector<int16_t> MkSynthesise(const std::string& text, int wordsPerMinute) {
  std::vector<int16_t> pcm;
  std::lock_guard<std::mutex> hold(g_lock);
  if (!Start() || text.empty()) return pcm;
  espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
  if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr, &pcm) != EE_OK) {
    pcm.clear();
  }
  return pcm;
}
