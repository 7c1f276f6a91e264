// The hole previews ("caddie book"): a scripted slide show of the current hole in window 290
// over the play screen. Each frame of the script shows one of the hole's photographs reduced to
// 256 x 192 (at 4, 4 in the window's 264 x 200 picture), brings it in with one of seven wipes,
// draws chalk lines over it point by point in palette colour 20, and types a section of the
// caddie's notes on teletype channel 3 (window 297) while its speech plays. The show runs on
// delayed command messages to window 290 and ends by itself after the last frame, by Esc, by a
// click on the picture, or by command 3.
//
// Files, in the course's GENERAL folder: the script "<course language>\HOLEnn.<text language>",
// the notes "<course language>\ECBTXT.<text language>" (teletype sections, each naming its
// speech file in the course language's folder) and the chalk files the script names.
//
// Script: lines "Key=value" (a line under 4 characters is ignored, one without "=" skipped);
// keys match their keyword by their first characters, without regard to case; a key longer
// than 39 characters, or a frame number outside 0..49, fails the whole script. Values are cut
// to their fields: sound section 19 characters, chalk file 12, commentary section 23.
// Chalk: 8-byte points (i16 x, i16 y in the 256 x 192 photograph, u32: bit 0 draw a line from
// the previous point, the rest the delay in ms before the next); x = -1, or the end of the
// data (at most 1000 points), ends the drawing. Lines are clipped to the photograph, inset by
// the pen.
// Notes: the field kEcbLengthField stands for the hole's length from the back tee, which the
// game writes in the player's units with its unit word when the section is typed.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "window/window.h"

inline constexpr u16 kEcbFrames = 50;
inline constexpr WindowID kEcbWindow = 290;
inline constexpr char kEcbLengthField[] = "{length}";
// Commands (message 273) of the preview window: its own steps, posted to itself (the start, the
// next photograph, a step of the chalk line, the commentary's next piece), and from outside the
// open (the play screen's preview button) and the close (a click, the end of its commentary).
enum : u16 {
  kEcbCmdClose = 3,
  kEcbCmdOpen = 43,
  kEcbCmdStart = 1000,
  kEcbCmdNextFrame = 1002,
  kEcbCmdChalkStep = 1004,
  kEcbCmdSpeech = 1006,
};
inline constexpr WindowID kEcbTextWindow = 297;
// The line under the preview that says how to skip it.
inline constexpr WindowID kEcbSkipWindow = 298;
inline constexpr i16 kEcbPhotoWidth = 256;
inline constexpr i16 kEcbPhotoHeight = 192;
inline constexpr i16 kEcbPictureWidth = 264;
inline constexpr i16 kEcbPictureHeight = 200;
inline constexpr u32 kEcbChalkBytes = 8000;
inline constexpr u8 kEcbChalkColour = 20;

struct EcbFrame {
  u16 photo = 0xFFFF;  // none: the frame is skipped
  u32 timeMs = 1000;   // from the start of the show
  u8 wipe = 255;       // shown as wipe 0
  std::array<char, 20> sound{};
  std::array<char, 13> chalk{};
};

struct EcbScript {
  std::array<EcbFrame, kEcbFrames> frames{};
  i16 lastFrame = 0;
  std::array<char, 24> commentary{};
};

// Parses a script. False when the parse fails; `random` gives the wipe of "Wipe" values above 6
// or negative (its result mod 7).
bool EcbParseScriptText(std::string_view text, EcbScript* out, const std::function<u32()>& random);

struct EcbChalkPoint {
  i16 x = -1;
  i16 y = -1;
  u32 word = 0;
};
// The points of a chalk file up to its end marker (not included) or the end of its data.
std::vector<EcbChalkPoint> EcbReadChalk(std::span<const u8> bytes);

// A chalk line from a to b (photograph pixels) into a 264 x 200 picture: a plus-shaped pen of
// five pixels at (x + 4, y + 4), kept inside the photograph.
void EcbDrawChalkLine(u16* picture, i16 ax, i16 ay, i16 bx, i16 by, u16 colour);

// The order in which a wipe copies the new photograph's pixels: `copy` (a pixel of the
// photograph, the place in the photograph's area where it goes; the same place except while
// rows slide in), `repaint` at the wipe's intervals. Wipes above 6 count as 0; `seed` starts
// the dissolve's register.
using EcbCopy = std::function<void(i16 fromX, i16 fromY, i16 toX, i16 toY)>;
void EcbWipePattern(u8 wipe, u32 seed, const EcbCopy& copy, const std::function<void()>& repaint);

void EcbStart();
u16 EcbIsPlaying();
void EcbStop();
i16 EcbWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 EcbStartWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// ---- for tests ---------------------------------------------------------------------------------

struct EcbView {
  u16 playing = 0;
  i16 shown = -1;      // the frame shown
  i16 previous = -1;   // the frame shown before it
  u16 chalkIndex = 0;
  u16 framesShown = 0;
  u16 speeches = 0;    // speech samples started
};
