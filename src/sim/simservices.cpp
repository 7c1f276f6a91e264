#include "sim/simservices.h"

namespace {

// Zero before any static object runs, so that the higher modules may fill it from theirs. It is
// not module state: the program's make-up does not change between tests.
constinit SimServices gServices{};

template <typename R, typename F, typename... A>
R Ask(F entry, R otherwise, A... args) {
  return entry != nullptr ? entry(args...) : otherwise;
}

}  // namespace

SimServices& SimGetServices() { return gServices; }

u16 SimPlayerCount() { return Ask<u16>(gServices.playerCount, 0); }
u8 SimPlayerClub() { return Ask<u8>(gServices.playerClub, 0); }
void SimSetPlayerClub(u8 club) {
  if (gServices.setPlayerClub != nullptr) gServices.setPlayerClub(club);
}
u16 SimPlayerRightHanded() { return Ask<u16>(gServices.playerRightHanded, 1); }
u16 SimPlayerDetail(u16 option, u16 source) { return Ask<u16>(gServices.playerDetail, 0, option, source); }
LieWord SimPlayerLie() { return Ask<LieWord>(gServices.playerLie, 0); }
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
u16 SimNetworkPoll() { return Ask<u16>(gServices.networkPoll, 0); }
u16 SimNetworkGameActive() { return Ask<u16>(gServices.networkGameActive, 0); }
u16 SimNetworkMatchPlayQuery() { return Ask<u16>(gServices.networkMatchPlayQuery, 0); }
void SimNetworkOwnAddress(std::array<u8, 10>* out) {
  if (gServices.networkOwnAddress != nullptr) {
    gServices.networkOwnAddress(out);
  } else {
    out->fill(0);
  }
}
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
