// A developer test screen of the window looks, the standard buttons and the message dialogue.
//
// Screen 9200 is a picture window showing the title card, with a text label, push buttons of
// types 1-3 (the third, "OK", is text id 4), a two-state button, two three-state buttons (the
// second disabled) and a labelled control. Every message the screen and its buttons receive,
// but paint, is printed as "WINLOG <ms> <wid> <msg> <wParam> <lParam>"; a click on a button
// sends command 273 to the screen with the button's id. Keys: "m" a notice of 79 characters
// (big frame), "s" one of 78 (small frame), "q" the question of mode 6 (OK / Cancel). The
// answer is logged as message kLooksAnswer with the answer in wParam, followed by each child's
// style as message kLooksStyle (wParam the style).
#pragma once

#include "core/types.h"

inline constexpr WindowID kLooksScreenId = 9200;
inline constexpr WindowID kLooksLabelId = 9201;
inline constexpr WindowID kLooksPushL = 9211;  // type 1, text id 0
inline constexpr WindowID kLooksPushM = 9212;  // type 2, text id 5
inline constexpr WindowID kLooksPushN = 9213;  // type 3, text id 4 ("OK")
inline constexpr WindowID kLooksNav = 9221;    // two-state, type 3
inline constexpr WindowID kLooksThree = 9231;  // three-state, type 1
inline constexpr WindowID kLooksThreeOff = 9232;  // three-state, type 2, disabled
inline constexpr WindowID kLooksLabelled = 9241;
inline constexpr WindowMessage kLooksAnswer = 1100;
inline constexpr WindowMessage kLooksStyle = 1101;

ErrorCode WinOpenLooksScreen();
