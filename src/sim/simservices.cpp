/*
 * Forwards calls from the simulation to functions that other modules install as entries in one
 * shared table, so the callers need no direct link to those modules. A wrapper looks at its entry
 * on each call: a filled one gets the arguments and gives the result, an empty one leads to a
 * fixed fallback or to nothing at all. The table must therefore be filled through SimGetServices
 * before a real answer is needed; a call made earlier does not fail, it just takes the fallback.
 */
#include "sim/simservices.h"

#include <algorithm>

#include "core/errors.h"

namespace {

// Zero before any static object runs, so that the higher modules may fill it from theirs. It is
// not module state: the program's make-up does not change between tests.
constinit SimServices gServices{};

// R is named by the caller while F and A are deduced, so a plain 0 as fallback becomes the entry's
// result type. Arguments are taken by value: pointers pass through unchanged, but an object would
// be copied here first.
template <typename R, typename F, typename... A>
R Ask(F entry, R otherwise, A... args) {
  return entry != nullptr ? entry(args...) : otherwise;
}

// For entries without a result. With an empty entry the arguments are dropped, so a record behind
// a pointer keeps its old contents.
template <typename F, typename... A>
void Tell(F entry, A... args) {
  if (entry != nullptr) entry(args...);
}

}  // namespace

// The reference is to the live table: an entry set through it counts from the next call on, and
// one set back to null restores the fallback.
SimServices& SimGetServices() { return gServices; }

u16 SimPlayerCount() { return Ask<u16>(gServices.playerCount, 0); }
u8 SimPlayerClub() { return Ask<u8>(gServices.playerClub, 0); }
void SimSetPlayerClub(u8 club) {
  if (gServices.setPlayerClub != nullptr) gServices.setPlayerClub(club);
}
// Falls back to 1, not 0, so that a player counts as right-handed when nobody answers.
u16 SimPlayerRightHanded() { return Ask<u16>(gServices.playerRightHanded, 1); }
u16 SimPlayerDetail(u16 option, u16 source) { return Ask<u16>(gServices.playerDetail, 0, option, source); }
LieWord SimPlayerLie() { return Ask<LieWord>(gServices.playerLie, 0); }
// `out` must not be null: the fallback writes through it, and sets the first word only.
void SimPlayerShotSetting(u16* out) {
  if (gServices.playerShotSetting != nullptr) {
    gServices.playerShotSetting(out);
  } else {
    *out = 0;
  }
}
void SimSetPlayerShotSetting(const u16* in) {
  if (gServices.setPlayerShotSetting != nullptr) gServices.setPlayerShotSetting(in);
}
u16 SimPlayerIsAI() { return Ask<u16>(gServices.playerIsAI, 0); }
ErrorCode SimSetPlayerBall(const WorldPos* at) { return Ask<ErrorCode>(gServices.setPlayerBall, ErrorCode{}, at); }
u16 SimNetworkStarted() { return Ask<u16>(gServices.networkStarted, 0); }
u16 SimNetworkGameActive() { return Ask<u16>(gServices.networkGameActive, 0); }
u16 SimNetworkMatchPlayQuery() { return Ask<u16>(gServices.networkMatchPlayQuery, 0); }
void SimNetworkOwnAddress(std::array<u8, 10>* out) {
  if (gServices.networkOwnAddress != nullptr) {
    gServices.networkOwnAddress(out);
  } else {
    // All zero is the empty address that scoring takes for a local game.
    out->fill(0);
  }
}
// Called directly because Ask would copy the address. With 0 as the fallback, scoring's ownership
// test accepts only empty addresses.
u16 SimNetworkIsOwnAddress(const std::array<u8, 10>& address) {
  return gServices.networkIsOwnAddress != nullptr ? gServices.networkIsOwnAddress(address) : 0;
}
void SimCommentaryFact(u32 id, i32 value) {
  if (gServices.commentaryFact != nullptr) gServices.commentaryFact(id, value);
}
void SimCommentaryPhraseAge(u16 steps) {
  if (gServices.commentaryPhraseAge != nullptr) gServices.commentaryPhraseAge(steps);
}
void SimCommentaryStartHole() {
  if (gServices.commentaryStartHole != nullptr) gServices.commentaryStartHole();
}
void SimCommentaryCountStroke(MemHandle record) {
  if (gServices.commentaryCountStroke != nullptr) gServices.commentaryCountStroke(record);
}
void SimCommentaryCountMulligan(MemHandle record) {
  if (gServices.commentaryCountMulligan != nullptr) gServices.commentaryCountMulligan(record);
}
void SimCommentaryPlayerPickedUp() {
  if (gServices.commentaryPlayerPickedUp != nullptr) gServices.commentaryPlayerPickedUp();
}
void SimCommentaryNoteHoleScore(u16 slot, i32 score) {
  if (gServices.commentaryNoteHoleScore != nullptr) gServices.commentaryNoteHoleScore(slot, score);
}
u16 SimLessonActive() { return Ask<u16>(gServices.lessonActive, 0); }
void SimStartTournamentRound() {
  if (gServices.startTournamentRound != nullptr) gServices.startTournamentRound();
}
// Scoring treats any code but kErrNone as fatal, so without an entry a round goes on with nothing
// saved.
ErrorCode SimSaveProfile(PlayerDetails* details) { return Ask<ErrorCode>(gServices.saveProfile, kErrNone, details); }
u16 SimBufferDetail(u16 option) { return Ask<u16>(gServices.bufferDetail, 0, option); }
void SimSetBufferDetail(u16 option, u16 value) { Tell(gServices.setBufferDetail, option, value); }
u16 SimSavedPlayerCount(u8 type) { return Ask<u16>(gServices.savedPlayerCount, 0, type); }
u16 SimSavedPlayerNumber(u16 index, u8 type) { return Ask<u16>(gServices.savedPlayerNumber, 0, index, type); }
void SimBuildSavedPlayerList(u8 type) { Tell(gServices.buildSavedPlayerList, type); }
// The fallback is an error and leaves `out` and `ai` unwritten, so check the code before reading
// them.
ErrorCode SimLoadPlayerRecord(PlayerRecord* out, PlrAiRecord* ai, u16 fileNumber, u8 type) {
  return Ask<ErrorCode>(gServices.loadPlayerRecord, kErrBadPlayerFile, out, ai, fileNumber, type);
}
void SimNewPlayerRecord(PlayerRecord* out, PlrAiRecord* ai) { Tell(gServices.newPlayerRecord, out, ai); }
// On the fallback error `slot` is not written.
ErrorCode SimAddPlayer(const PlayerRecord* record, const void* ai, u16* slot) {
  return Ask<ErrorCode>(gServices.addPlayer, kErrTooManyPlayers, record, ai, slot);
}
void SimClearPlayers(u16 mode) { Tell(gServices.clearPlayers, mode); }
void SimChooseNextPlayer(u16* out) {
  if (gServices.chooseNextPlayer != nullptr) {
    // The fallback below is kPlrNoSlot because 0 is a real slot.
    gServices.chooseNextPlayer(out);
  } else {
    *out = kPlrNoSlot;
  }
}
u16 SimAiSetAttribute(u16 n, f32 value) { return Ask<u16>(gServices.aiSetAttribute, 0, n, value); }
void SimAiCreateToFill() { Tell(gServices.aiCreateToFill); }
void SimAiLoadNameFile(i32 fieldAbility) { Tell(gServices.aiLoadNameFile, fieldAbility); }
void SimAiFreeNameFile() { Tell(gServices.aiFreeNameFile); }
void SimAiBackupRecords() { Tell(gServices.aiBackupRecords); }
void SimAiFreeRecordBackup() { Tell(gServices.aiFreeRecordBackup); }
void SimAiRecordBytes(u16 slot, std::span<u8, kPlrAiRecordSize> out) {
  if (gServices.aiRecordBytes != nullptr) {
    gServices.aiRecordBytes(slot, out);
  } else {
    // Clears the whole record, so the caller never reads stale bytes.
    std::fill(out.begin(), out.end(), u8{0});
  }
}
void SimAiCalcRoundScores(u16 slot) { Tell(gServices.aiCalcRoundScores, slot); }
i8 SimAiHoleScore(u16 slot, u16 hole) { return Ask<i8>(gServices.aiHoleScore, i8{0}, slot, hole); }
