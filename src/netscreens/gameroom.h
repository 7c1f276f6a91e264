// The game room (screen 3600): the screen of one network game between joining it and its start.
//
// On the left stand the users of the lobby the player came from (slot buffer 0, the lobby's own
// user lines and slider), on the right the members of the game (slot buffer 1) with their state
// in a flag word at byte 48 of each record: bit 0 the game's creator (highlighted), bit 1
// connected (clear: the NOCONN picture), bit 2 chosen to play (the line selected). Between them
// the creator's option control 3614; a click on a member line acts by the click mode: 0 chooses
// chat partners (address list 0), 1 and 2 the requests of controls 3610 and 3612 (codes 20 and
// 21, which the request window frees), 3 chooses the players (a member not connected cannot be
// chosen). Below, the chat strip with its addressee options.
//
// Like the lobby, the room is fed by message 576: member records (code 1) and removals (4) are
// parked in NetQ queue 0 and applied every 500 ms (command 42), keeping the shown part of the
// list steady while members come and go above it; a member's validation (19) marks it
// connected; the start of the game (7) shows the start panel with the players' names. The
// creator's start button counts the chosen connected members: exactly the game's number of
// players sends the start request (code 12 with the list of the other players' machines), any
// other count explains itself (texts 204, 538, 539, 540), the last two offering to start all the
// same. The leave button (and Esc) asks the lobby to take the player back. Main thread only.
#pragma once

#include <array>

#include "core/types.h"
#include "net/netaddress.h"
#include "window/screenids.h"

enum : WindowID {
  kGrmLeaveButton = 3602,
  kGrmStartPanel = 3630,
  kGrmStartText = 3632,
  kGrmCommenceButton = 3634,
  kGrmOptionInvite = 3610,
  kGrmOptionRemove = 3612,
  kGrmOptionChoose = 3614,
  kGrmStartButton = 1134,
  kGrmUserPanel = 3200,
  kGrmFirstUserLine = 3201,
  kGrmUserSlider = 3400,
  kGrmFirstMemberLine = 3251,
  kGrmMemberSlider = 3405,
  kGrmOptionChosenOnline = 3112,
  kGrmOptionChosenInGame = 3116,
  kGrmOptionRoom = 3124,
  kGrmOptionLobby = 3128,
  kGrmJoinerNote = 3640,
};

inline constexpr u16 kGrmVisibleLines = 8;
inline constexpr u32 kGrmFlagsAt = 48;
enum : u32 { kGrmCreator = 1, kGrmConnected = 2, kGrmChosen = 4 };

using GrmRecord = std::array<u8, 60>;

// 314 the room, 315 leave, 115 start, 302 member slider, 307 member lines, 317-319 option
// controls, 311 paired radio buttons, 312 and 313 the dialogue buttons that go on all the same,
// 316 the start panel's button.
void GrmRegisterClasses();
// Builds the room and hands over to it from the current screen (the lobby): the first window
// error, the old screen left standing.
ErrorCode GrmOpenGameRoom();
// The creator's controls: 1 shows the choose control 3614 and the start button, 0 hides 3614.
void GrmShowCreatorControls(u16 flag);

// The room's rules, for its procedures (and tests).
u32 GrmGetClickMode();
void GrmSetClickMode(u32 mode);
u32 GrmFlags(const GrmRecord& record);
void GrmSetFlags(GrmRecord* record, u32 flags);
// The flag word of a member record as it arrives (code 1); a member whose connection was
// validated on the lobby screen before the room opened (GrmNoteValidation) arrives connected.
void GrmCheckNewMember(GrmRecord* record);
// The lobby screen hands over the block of a validation (19) it hears, which the room notes for
// the members it lists later; the block is freed. The notes last until the network session
// closes (GrmForgetValidations).
void GrmNoteValidation(u32 lParam);
void GrmForgetValidations();
void GrmSetMemberConnected(const NetAddress& address, u16 connected);
u16 GrmCountReadyMembers();
void GrmChooseConnectedMembers();
// The list of the other chosen connected machines (5 bytes a row: D and H) in *handle (0 when
// there is none; memory id 106), at most 3 rows; the game's number of players becomes rows + 1.
ErrorCode GrmBuildStartValue(MemHandle* handle);
// The start button's click: the request when the count is right, else the explanation.
void GrmStartClicked();
// Parks queue 0's changes in the member list; redraws when asked.
void GrmDrainMemberQueue(u16 redraw);
void GrmShowMemberList();
void GrmUpdateStartPanel();
