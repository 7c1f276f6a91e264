// The players of a game before the round: which stored player stands in which place of the game
// (the slot table of play/game.h), adding and removing them with the limits of the format and
// of a tournament's group and field, and the player-select lists that show them.
//
// A slot-table entry and the player table's record of the same index belong together: a player
// is added to both at once, and when one is removed both tables close up the same way. The
// lists are list views of the player-select screen: the stored human players (530), the saved
// rounds that match the filter (540), the stored computer golfers (6076), the players of the
// game (6078) and, in a tournament, the rest of the field beyond the group (6080). Free places
// of a tournament's group and field, and of a match-play game outside a network session, show
// as disabled placeholder rows. Every list call is skipped when its window does not exist, so
// the table works the same without the screen.
#pragma once

#include "core/types.h"

// Kinds of slot-table entries.
enum : u16 {
  kGamSlotFree = 0,
  kGamSlotRecordedRound = 1,  // id: the round number
  kGamSlotHuman = 2,          // id: the player file number
  kGamSlotComputer = 3,
};

// The player-select windows the lists and the group live in.
inline constexpr WindowID kPlsHumanList = 530;
inline constexpr WindowID kPlsRoundList = 540;
inline constexpr WindowID kPlsComputerList = 6076;
inline constexpr WindowID kPlsGameList = 6078;
inline constexpr WindowID kPlsFieldList = 6080;
inline constexpr WindowID kPlsNextButton = 508;
inline constexpr WindowID kPlsGroupSlider = 6061;
inline constexpr WindowID kPlsGroupValue = 6060;
inline constexpr WindowID kPlsFieldDivider = 6082;
// A tournament's field frame (its heading a child of it, the field's list inside it) stands
// under the group's last row of the game list: its top by the group's size.
inline constexpr u16 kPlsFieldFrameX = 358;
inline constexpr u16 kPlsFieldListX = 361;
inline constexpr u16 kPlsFieldListDrop = 20;  // the list's top under the frame's
constexpr u16 PlsFieldFrameY(u32 groupSize) { return static_cast<u16>(85 + 20 * groupSize); }
// The key of a placeholder row; a game row's key is (id << 16) | kind.
inline constexpr u32 kPlsPlaceholderKey = 0x7FFF7FFC;
// Row text colours by kind.
inline constexpr u8 kPlsHumanColour = 93;
inline constexpr u8 kPlsRoundColour = 95;
inline constexpr u8 kPlsComputerColour = 97;

u32 GamPlayerRowKey(i16 id, u16 kind);

// 1 when an entry holds exactly (kind, id).
u16 GamIsPlayerInGame(i16 id, u16 kind);
// The first free entry; 64 when there is none.
u16 GamFindFreePlayerSlot();
// Puts a stored player (kinds 2, 3) or a saved round (kind 1) into the game: 1 when added, 0
// when refused (the game is full: the 100 Hz tone; a network game that has a player: the
// message 571). A player file or round that cannot be read is fatal.
u32 GamAddPlayerToGame(i16 id, u16 kind);
// Takes the player out of the game and out of the lists. A player that is not in the game is
// fatal ("Trying to access a player which doesn't exist"). 0.
i16 GamRemovePlayerFromGame(i16 id, u16 kind);
// Fills stored list `list`: 1 saved rounds (540), 2 human players (530), 3 computer golfers
// (6076); rows of players already in the game are disabled. 0.
ErrorCode GamFillPlayerList(u16 list);
// Refills the game's lists (6078, and 6080 in a tournament) from the player table. 0.
ErrorCode GamFillGamePlayerLists();
// Outside a tournament: the lowest handicap of the game's human players (at most 120) becomes
// the saved-round filter's value; when it changed, a recorded round that no longer matches
// leaves the game and the lists are refilled. 0.
ErrorCode SavRefreshRoundFilter();
// The group-size slider of a tournament's player select took a step (15 back, 16 on) to
// `value`: a step on is undone when the field has no free place left, a step back when the
// group holds more players than that; otherwise a placeholder row moves between the group and
// the field. Then the group size (option 29) := value. 1 when the step stands, 0 when undone.
u16 GamGroupSliderStepped(WinHandle slider, u16 step, u32 value);
// Opens player creation (600) for stored player `id` of `kind` (2 human, 3 computer golfer):
// the select screen's edit button of the kind is clicked, the titles of editing set, the
// player's details loaded and the screen filled. 1 when his file cannot be read (nothing
// opens), else 0.
i16 GamEditPlayer(i16 id, u16 kind);
// Shows player creation (600) over the hidden select screen (500), filled from the details
// buffer's player of `kind`; another type in the buffer is fatal ("Player type mismatch in
// GamActivatePlrCreateWindow"). The pointer goes to the accept button.
void GamActivatePlrCreateWindow(u16 kind);
// How many times a full game refused a player (the tone), for tests.
u32 GamGetRefusalCount();
