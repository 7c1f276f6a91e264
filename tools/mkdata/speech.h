// Speech for the demo data: the commentator's samples, the caddie's notes, the lessons' words.
// It is spoken by the espeak-ng library, started once in this process: starting the espeak-ng
// program for each of several hundred phrases spent most of mkdata's time loading its voice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether the library started with an English voice at 22050 Hz.
bool MkSpeechAvailable();

// `text` spoken at `wordsPerMinute`, as 16-bit mono PCM at 22050 Hz; empty when the library is
// not available or spoke nothing. Calls from several threads take turns (the library is not
// reentrant).
std::vector<int16_t> MkSynthesise(const std::string& text, int wordsPerMinute);
