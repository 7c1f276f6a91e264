// The commentary: facts about each player and shot, the events the game says, the timing of
// speech, the commentary state saved with a game and the per-hole facts of a course.
//
// Every player of the table has a commentary record (273 i32 words, 1092 bytes, in a block of
// the player's record, PlrGetCommentaryHandle). The swing, flight and game code store facts in
// the current player's record with CmntSetFact and call the event entry points; a phrase is
// chosen by the rules (sound/commentaryrules.h) from a work copy of the record, assembled from
// samples (sound/commentarysamples.h) and played on the speech voice of the sound manager.
// Events are also phrase categories: 0 pre-shot, 1 in the air, 2 bounce and roll, 3 passing the
// hole, 4 result, 5 summary. When a phrase ends the play window (wid 200) hears message 528 with
// the event. Per-player standings (running total, last-hole offset, holes counted), the
// shot-closed flags and per-stroke averages are kept here and saved with the records in the
// CMTS block of a saved game. HOLEhh.CIF beside a course's hole files gives each hole's facts.
//
// Nothing happens (and 0 is returned) while the commentary is not active: it becomes active
// when CmntInit finds the rule files and the sample files of the speech language. Main thread.
#pragma once

#include <array>
#include <span>
#include <string>

#include "core/types.h"

inline constexpr u16 kCmntPlayWindowId = 200;
inline constexpr u16 kCmntEndOfHoleMessage = 2900;
// The limit the game flow passes when a phrase may be as long as it likes.
inline constexpr u32 kCmntNoLimitMs = 93216495;
inline constexpr u32 kCmntStateVersion = 257;
inline constexpr u32 kCmntHoleFactWords = 12 + 4 * 7;

// ---- start and end -----------------------------------------------------------------------------

// Loads the rules and samples (data path, speech language extension such as "ENG"); the active
// flag. Both the active flag and the speech switch are set on success.
u16 CmntInit(const char* dataPath, const char* extension);
void CmntShutdown();
u16 CmntIsEnabled();
// The speech switch: while 0 phrases are still chosen (facts derived) but none fits. Hole
// starts, previews and lessons save, clear and restore it.
u16 CmntGetSpeechSwitch();
void CmntSetSpeechSwitch(u16 on);

// ---- records and bookkeeping -------------------------------------------------------------------

// Fills a new player's record with the unset mark.
void CmntClearPlayerRecord(MemHandle record);
void CmntStartRound();
void CmntStartHole();
void CmntStartPlayerTurn();
// Stores a fact of the swing, flight or game in the current player's record (or the shared state).
void CmntSetFact(u32 id, i32 value);
// The commentary class of a surface record (low byte surface detail, high byte lie class).
i32 CmntGetSurfaceClass(const LieWord* surface);
// Phase 0 at launch, 2 at each touch-down, 1 at rest.
void CmntNoteBallSurface(LieWord* surface, u16 phase);
// The flight's rating of a launch, used when its own rating is switched off.
i32 CmntRateLaunch(f32 a, f32 b, f32 c);
void CmntShotFinished();
void CmntCountStroke(MemHandle record);
void CmntCountMulligan(MemHandle record);
void CmntEndOfHole(u16 message);
void CmntEndHoleForPair();
void CmntPlayerPickedUp();
void CmntBallGivenHoled();
void CmntSaveShotContext();
// A simulated player's hole score against par, for the standings.
void CmntNoteHoleScore(u16 slot, i32 score);
// Ageing steps: 1 per swing, 5 per hole.
void CmntAddPhraseAge(u16 steps);

// ---- speaking ----------------------------------------------------------------------------------

void CmntSayPreShot(u32 maxMs);
// Event -1 clears the pending events; 1..5 marks one pending.
void CmntQueueEvent(i32 event);
u32 CmntSayPending(u32 maxMs);
void CmntSayIfQuiet(i16 event);
// The phrase's length in ms (0 when nothing was said).
u32 CmntSay(i16 event, u32 maxMs);
// ms of speech left; -2000 once the last phrase is long over.
i32 CmntGetSpeechTimeLeft();
void CmntWaitForSpeech();
void CmntPlayTestPhrase();

// ---- saved state and hole facts -------------------------------------------------------------------

// Writes / reads the CMTS block at the file's position (a low-level file handle). The result of
// making the previous current player current again.
ErrorCode CmntSaveState(int file);
ErrorCode CmntLoadState(int file);
// The CMTS block as bytes, and back; LoadState's checks with an error text instead of a fatal
// end (tests and tools).
std::string CmntEncodeState();
bool CmntDecodeState(std::span<const u8> bytes, std::string* error);
// The length of a CMTS block of `players` players.
u32 CmntStateSize(u16 players);
// Loads HOLEhh.CIF of the course into the hole-fact area; a missing or malformed file is fatal.
void CmntLoadHoleFacts(u32 course, u32 hole);
// Parses CIF text (already deciphered): 12 hole facts then 4 x 7 tee facts, -100 read as -1000.
// False with a reason when malformed.
bool CmntParseHoleFacts(std::string_view text, std::array<i32, kCmntHoleFactWords>* facts, std::string* error);

// ---- what the rules module asks of this one ------------------------------------------------------

// The position of a record in the group's handle table (-1 when not there).
i32 CmntFindRecordSlot(MemHandle record);
// The current player's record handle (0 without a current player or record).
MemHandle CmntCurrentRecord();
// The derived facts of a category, worked out in the fact table's work copy before scoring, for
// the player at `position` of the group table.
void CmntDeriveFacts(u32 category, i32 position);

// ---- for tests ---------------------------------------------------------------------------------

struct CmntStandingsView {
  i32 total = 0;
  i32 last = 0;
  u8 holes = 0;
  u16 shotClosed = 0;
  i32 average = 0;
};
CmntStandingsView CmntViewStandings(u16 slot);
i32 CmntGetRecordWord(MemHandle record, u32 word);
void CmntSetRecordWord(MemHandle record, u32 word, i32 value);
i32 CmntGetHoleFact(u32 index);
ProgramTicks CmntGetSpeakingUntil();
i16 CmntGetPendingCursor();
// Called with each phrase said (event, program ms, the samples); the test build prints them.
using CmntPhraseObserver = void (*)(i16 event, u32 timeMs, const i32* samples, u32 count);
void CmntSetPhraseObserver(CmntPhraseObserver observer);
// The last message 528 the commentary posted to the play window (event, delay) and how many.
struct CmntSpeechDonePost {
  i16 event = -1;
  u32 delay = 0;
  u32 count = 0;
};
CmntSpeechDonePost CmntGetLastSpeechDonePost();
