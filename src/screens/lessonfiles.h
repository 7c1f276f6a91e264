// The lessons' files: where they lie, the lesson and feedback texts with their speech, and the
// timed stepping of the lesson's text channels.
//
// The lesson folder is data path 5 when the lessons are installed on the hard disc, else data
// path 7 followed by "LESSONS\"; the language folder is the lesson folder followed by the lesson
// language's name. Under the language folder, "Player." + the text language's extension holds
// one section per script step (channels 0, 1 and 4) and "feedback." + extension one section
// per feedback row (channel 2); the word after a section's name is its speech file, also in
// the language folder. Teletype channels: 0 video text, 1 step text, 2 feedback, 4 intro video.
#pragma once

#include <string>

#include "core/types.h"

inline constexpr u8 kLesVideoChannel = 0;
inline constexpr u8 kLesStepChannel = 1;
inline constexpr u8 kLesFeedbackChannel = 2;
inline constexpr u8 kLesIntroChannel = 4;

std::string LesLessonFolder();
std::string LesLanguageFolder();
// The text file of a channel: feedback for channel 2, the lesson text otherwise.
std::string LesTextFilePath(u8 channel);

// Sets the lesson speech flag (the main routine, once sound has started); nothing clears it.
void LesEnableSpeech();
// Loads the section `name` of the channel's text file into the channel.
void LesLoadText(u8 channel, const char* name);
// Loads a speech file of the language folder into *block; its length, 0 when the lessons'
// speech is off or the file cannot be read.
u32 LesLoadSpeech(const char* fileName, MemHandle* block);
// Starts a speech when the lesson speech flag is on; its duration in ticks, else 0.
u32 LesStartSpeech(u32 length, MemHandle* block);
// The lesson's one shared speech block.
MemHandle* LesGetLessonSpeech();
// Loads the step text `name` into `channel` and the speech its section names into the shared
// block; the speech's length.
u32 LesLoadStepText(u8 channel, const char* name);

// One update of channel 1; when it reports 3, one update of channel 0, whose result is given.
i16 LesStepLessonText();
// Steps `step` until it reports one of the wanted results, at most `limitTicks` (so a text
// that never ends cannot hold the program); the last result.
i16 LesRunTextUntil(i16 (*step)(), u16 wantedMask, u32 minimumTicks, u32 limitTicks);
