// Developer test screens of the network game's own screens, to look at them without a second
// machine (TEEMARK_TEST_SCREEN=gamecreate, gameroom, gamestart, chatplay).
//
// Each makes this machine the host of a logged-on game (own address 1:0A000001, the logon's
// external address the same), fills the lists with a few users and members, and opens:
// "gamecreate" the creation panel over a plain lobby-sized screen; "gameroom" the room as its
// creator sees it, with chat lines in the strip; "gamestart" the same room 300 ms later told
// that the game starts (the start panel); "chatplay" the play screen of the first tee in a
// network game with the chat panel built, a chat line arriving after 1500 ms (the icon) and the
// key "c" opening and closing the panel.
#pragma once

#include "core/types.h"

ErrorCode TstOpenGameCreateScreen();
ErrorCode TstOpenGameRoomScreen();
// The room at a joiner's machine.
ErrorCode TstOpenGameRoomJoinerScreen();
ErrorCode TstOpenGameStartScreen();
ErrorCode TstOpenChatPlayScreen();
