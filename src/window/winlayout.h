// The layout check of the test build: what a player would see as a screen that does not fit.
// Every shown window must lie inside the screen (640 x 480) and inside its parent (a parent of
// no size is a plain container and is not asked); no two shown siblings may overlap in part
// (one wholly inside the other is a deliberate layer: a label on its box, a control on its
// panel's picture); a text must fit the width of its window; and a click on a shown control
// must reach it. Each fault is one line:
//   layout: outside screen 412 at 560,460 90x24
//   layout: outside parent 262 at 272,332 72x24 parent 251 at 250,100 260x240
//   layout: overlap 870 at 20,40 100x20 and 871 at 100,40 100x20
//   layout: text too wide 316 at 600,454 36x16 text 44 "Putter"
// and a hidden window that would take the pointer over a shown control (an enabled window
// catches it, shown or not), told at the first such point:
//   layout: hidden catches 359 at 138,460 480x20 over 1932 at 156,448 96x26 at 201,460
// and a caption the drawn pointer's picture lies over (where the game parks the pointer on a
// default button, it must leave the caption readable):
//   layout: pointer covers 404 at 516,452 120x28 text "Next" pointer at 570,460
// An input script's `shot` runs it when TEEMARK_LAYOUT is set (the lines follow the shot's own
// name: "layout: shot NAME"); the whole-program layout test reads them.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> WinCheckLayout();
// Installs the check as the input script's shot observer (test build; once, at start-up).
void WinInstallLayoutCheck();
