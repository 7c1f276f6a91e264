// The plain types that every subsystem passes to every other.
//
// They are the program's own words for numbers that cross module boundaries: error codes,
// memory and window handles, the program clock, fixed-point angles and positions. Records that
// go to disk or the network are not declared here; each owner encodes its own, field by field.
#pragma once

#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using f32 = float;
using f64 = double;

// 0 is success; any other value indexes the message table of the error report.
using ErrorCode = u16;

// A block of the memory manager: 21 to 3520 name the 3500 slots, 0 is none, and 1 to 20 are
// accepted and ignored by free, lock and unlock.
using MemHandle = u16;

// Ticks at 1,193,046 a second since the program started (64 bits: it never wraps). Where a
// 32-bit copy of a time is kept, compare by unsigned difference.
using ProgramTicks = u64;
inline constexpr u64 kTicksPerSecond = 1193046;

// 65536 units to a turn. Sines and cosines come as 2.14 fixed point in an i16.
using Angle16 = u16;

// 16.16 fixed point, in metres where it is a length.
using Fixed = i32;
inline constexpr Fixed kFixedOne = 0x10000;

// A point of a hole: x and z across the ground, y up; cameras look along -z.
struct WorldPos {
  Fixed x = 0;
  Fixed y = 0;
  Fixed z = 0;
};

// A window is named by its slot in the window table plus one (1 is the root window, 0 none);
// screens name their windows by fixed ids, or by unique ids from 32768 up.
using WinHandle = u16;
using WindowID = u16;
using WindowMessage = u16;

// A line of the language text file.
using TextID = u16;

// A numbered setting of SYSOPTS.CFG (0 to 26) and of the current game (0 to 33).
using SystemOption = u16;
using MatchOption = u16;

// One of the ten data folders of the data path table.
using DataPathIndex = u16;

// Club 0 to 18: woods 1 to 7, irons 1 to 9, pitching wedge, sand wedge, putter.
using ClubIndex = u8;

// A ball's lie: the high byte is the lie class (13 is in the hole).
using LieWord = u16;
