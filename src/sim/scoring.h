// The score of a round, kept in the player table's records: the stroke counter of the hole
// being played, the strokes and status of every finished hole, the running score, Mulligans and
// gimmes. The module scores a hole in the three formats (stroke play, match play, points),
// settles match-play holes (the opponent, the handicap strokes between the two, concessions, a
// decided match) and keeps the lifetime statistics of the players' profiles, written to their
// files after every holed shot and every finished round.
//
// Formats are match option 0: 0 stroke play, 1 match play, 2 points. Handicap strokes count
// when match option 11 is 1. Par and stroke index are those of the tee of match option 1.
// Everything acts on the current player unless said otherwise.
#pragma once

#include "core/types.h"

struct PlayerDetails;

inline constexpr u16 kPlrStrokeLimit = 50;
inline constexpr u8 kPlrUnlimitedMulligans = 127;

enum : u16 { kFormatStroke = 0, kFormatMatch = 1, kFormatPoints = 2 };
enum : u16 { kMatchHoleNone = 0, kMatchHoleWon = 1, kMatchHoleHalved = 2, kMatchHoleLost = 3 };

// ---- strokes, Mulligans and gimmes ---------------------------------------------------------------

u16 PlrGetStrokes();
void PlrSetStrokes(u16 strokes);
// Counter + 1 unless it already stands at 50 (then nothing at all changes); the commentary
// counts the stroke and a player who keeps statistics adds one to his strokes played.
void PlrCountStroke();
// What a finished shot's lie makes of it when the player plays on: a ball whose rest bit is
// clear ended off the playable hole and is played again from where it was struck, the stroke and
// a penalty stroke counted (stroke and distance); a ball in the hole ends the hole; any other is
// played from where it rests. `strokes` (may be null) receives the strokes the shot costs.
enum class PlrShotOutcome : u8 { kPlayOn, kReplayUnderPenalty, kHoled };
PlrShotOutcome PlrJudgeShotResult(LieWord lie, u16* strokes = nullptr);
// Mulligans left after taking one; 0 at once (nothing counted) when none were left. 127 never
// runs out.
u8 PlrTakeMulligan();
u16 PlrGetMulligansTaken();
// After a shot: 1 when the ball lies nearer the pin than the player's gimme distance (whole
// centimetres as 16.16 metres, truncated); 0 in the hole or with no gimme.
u16 PlrIsGimme();

// ---- the holes -------------------------------------------------------------------------------------

// 1 holed by playing, 0 put in the hole for him (picked up, conceded, decided).
void PlrSetHoleStatus(i8 status);
i8 PlrGetHoleStatus(u16 hole);
// Fatal "Requesting info from invalid current player!" without a current player.
void PlrSetHoleScore(i8 score);
// Hole score := the stroke counter; the running score grows by the hole's value (stroke play:
// against par).
void PlrRecordHoleScore();
i16 PlrGetHoleScore(u16 hole);
// The gross score less the handicap strokes received (match play: those of PlrGetMatchStrokes
// when positive); 0 for a hole not played.
i16 PlrGetNetHoleScore(u16 hole);
// The sum over holes 1 to 18, gross or net.
i16 PlrGetRoundTotal(u16 net);
// Stroke play the net score; match play 1 won, -1 lost, else 0; points par - net + 2 in 0..10.
i16 PlrGetHolePoints(u16 hole);
i16 PlrGetTotalToPar();
void PlrAddToPar(i16 delta);

// ---- match play --------------------------------------------------------------------------------

// The lowest used slot of group 0 other than the current player; fatal "In a matchplay
// situation with only one player." without one.
u16 PlrGetMatchOpponent();
// Strokes the current player receives from his opponent on the hole (negative: he gives them).
i16 PlrGetMatchStrokes(u16 hole);
// kMatchHole*; only in match play.
u16 PlrGetMatchHoleResult(u16 hole, u16 final);
// who 0 the current player, 1 his opponent: the ball is put in the hole (status 0, a counted
// stroke); the opponent's hole is recorded too.
void PlrHoleOut(u16 who);
// The current player gives the hole to his opponent.
void PlrConcedeHole();
// 1 when the holes left cannot change the match (or none are left).
u16 PlrIsMatchDecided();

// ---- the end of a round and the statistics ------------------------------------------------------

// Per used slot the round statistics, then its hole scores and hole number := 0; the commentary
// starts a new hole. Status bytes and running scores stay.
void PlrClearRoundScores();
// Not a player of a recorded round, played on this machine, statistics not switched off.
u16 PlrKeepsStatistics(u16 slot);
// Called once per finished shot, before the record's ball moves to `rest`.
void PlrRecordShotStatistics(const WorldPos* rest, LieWord resultLie);
// Writes the current player's profile to his file when he keeps statistics (fatal on failure).
void PlrSaveCurrentPlayerStats();
void PlrMarkSavedGameLoaded(u16 marker);
void PlrClearSavedGameMarks();
u16 PlrGetSavedGameMark();

// Statistics block offsets (bytes into PlayerDetails).
enum : u32 {
  kStatRoundsCompleted = 126,
  kStatHolesCompleted = 130,
  kStatStrokesPlayed = 134,
  kStatBestRoundCourse1 = 138,
  kStatBestRoundCourse2 = 140,
  kStatBestHoles1to4 = 142,
  kStatBestHoles5to8 = 178,
  kStatLongestDrive = 214,
  kStatLongestPutt = 218,
  kStatLongestHoled = 222,
  kStatHolesInOne = 226,
  kStatBirdies = 230,
  kStatEagles = 234,
  kStatParStrokes = 238,
  kStatParHoles = 250,
  kStatPutts = 262,
  kStatSavedGames = 266,
  kStatBestRounds3to8 = 270,
  kStatBestHole18Courses1to4 = 282,
  kStatBestHole18Courses5to8 = 284,
};
u32 PlrGetStatisticLong(const PlayerDetails& details, u32 offset);
void PlrSetStatisticLong(PlayerDetails* details, u32 offset, u32 value);
