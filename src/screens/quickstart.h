// Quick start: the course, match settings and players of the last set-up, kept in a record in
// memory and in the text file "QCKSTART.SET" (key=value lines through the data-file cipher),
// so that the main menu can begin a game at once. The module also owns the main menu's box
// that resets the quick start to its defaults.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/types.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "window/window.h"

inline constexpr u32 kQckRecordSize = 1918;
inline constexpr u16 kQckMaxPlayers = 4;
inline constexpr u16 kQckVersionMajor = 1;
inline constexpr u16 kQckVersionMinor = 2;
inline constexpr const char* kQckFileName = "QCKSTART.SET";

struct QckRecord {
  u16 versionMajor = 0;
  u16 versionMinor = 0;
  u32 course = 0;
  MatchRecordBytes match{};            // the match settings record as stored
  std::array<u8, 4> spare{};
  u16 numPlayers = 0;                  // 1 to 4
  std::array<PlayerRecord, kQckMaxPlayers> players{};
};

// The 1918 bytes of a record, and back.
void QckEncodeRecord(const QckRecord& record, std::span<u8, kQckRecordSize> out);
QckRecord QckDecodeRecord(std::span<const u8, kQckRecordSize> bytes);

// The file's text for a record (before the cipher).
std::string QckFormatText(const QckRecord& record);
// Reads the text of a file (already deciphered) into `record` on top of what it holds: 1 when
// the text is whole and of a version the game reads, 0 when not (hole numbers outside 1-18,
// more than four players, numbers that do not fit, lines the reader does not accept).
u16 QckParseText(std::string_view text, QckRecord* record);

// Fills the record from the game (course, match settings, players) and writes the file.
void QckSaveQuickstartData();
// Writes the record enciphered as QCKSTART.SET; a file that cannot be opened is skipped.
void QckWriteQuickstartFile(const QckRecord& record);
// 1 when the quick-start record is ready to use (course current, match settings live, every
// player's file present), 0 when the quick start cannot be used.
u16 QckLoadQuickstartData();
// The defaults: version 1.2, course 3 made current, the live match settings, one player with
// file number 1 (a human player file 1 is created when there is none).
void QckResetQuickstartData();

u16 QckGetNumPlayers();
u16 QckGetPlayerFileNumber(u16 index);
u8 QckGetPlayerType(u16 index);
const char* QckGetPlayerName(u16 index);
u16 QckGetPlayerFlagBit0(u16 index);
u16 QckGetPlayerFlagBit1(u16 index);
u8 QckGetPlayerGolfer(u16 index);
// Player 0 := the record, one player.
void QckSetSinglePlayer(std::span<const u8, kPlrRecordSize> record);

// 1 when QCKSTART.SET is there (readable or not).
u16 QckStoredSettingsExist();
// The main menu's reset box (stored settings that cannot be read: Yes resets them and goes on,
// the default), and its buttons' procedure (class 219).
u16 QckConfirmReset();
i16 QckConfirmButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// Forgets the record and the module word (tests).
void QckForgetForTests();
