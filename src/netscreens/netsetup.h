// The network set-up screen (window 2600): which link network play uses, and its settings.
//
// The screen lists the links of the link table that are offered to the player (the available
// ones, three lines at a time with a slider beside them when there are more), shows the chosen
// link's description from a plain text file of data folder 0 (NDSC, the driver id and the
// instance as two digits each, "." and the language's extension; NDSCXXXX for the general text
// and for any link without its own file), and builds the link driver's own panel in the panel
// window 1141 through the link's configure operation. Only the direct TCP/IP link can be chosen
// by the player: a click on any other line answers with a message and changes nothing.
//
// Leaving (button 2601, or Esc) applies the choice: when another link was chosen, the old one
// is disabled (ENABLED=NO in its GOLFLNK.INI section), the new one enabled and made current
// (ENABLED=YES), and its DESCRIPTION, LINKNAME and ConnectWindows are copied into [GLOBAL] for
// the connection screen; with the same link nothing is written. The connection screen is then
// built afresh and shown.
//
// The description box is cut to what fits inside it, so that a long or damaged file never runs
// under the panel; a file that cannot be read for the link nor as the general text ends the
// program ("Problems using Network description file").
#pragma once

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kNscSetupScreenId = 2600;
inline constexpr WindowID kNscLeaveButton = 2601;
inline constexpr WindowID kNscChooseHeading = 2604;
inline constexpr WindowID kNscLinkFrame = 2670;
inline constexpr WindowID kNscFirstLinkLine = 2680;
inline constexpr WindowID kNscLinkSlider = 1142;
inline constexpr WindowID kNscDescription = 2666;
inline constexpr WindowID kNscPanel = 1141;
inline constexpr u16 kNscLinkLines = 3;
inline constexpr u16 kNscNoLink = 10;

// Registers the screen's classes (102, 108, 126, 127) and installs the link panels' table
// through which the link drivers' configure operations build their panels.
void NscRegisterNetSetupClasses();
// Builds the screen and hands over to it with the current link selected and its panel open:
// 0 or the first window error.
ErrorCode NscShowNetSetupScreen();
// Builds the screen (hidden): its windows, the link book, the link lines.
ErrorCode NscCreateNetSetupScreen();
// The link lines for the available links and, with more than three, the slider; the general
// description. The count of available links in *count.
ErrorCode NscBuildLinkList(WinHandle screen, u16* count);
// Makes panel window 1141 afresh and lets the link's configure operation fill it; then the
// link's description.
ErrorCode NscOpenLinkPanel(u16 link);
// The description of a driver and instance (-1: "XX") into window 2666.
ErrorCode NscShowLinkDescription(i32 driverId, i32 instance);
// The available link a line stands for (its offset plus the slider's value).
u16 NscLineToLinkIndex(WindowID line);
// 1 with the line's wid when the link is shown on one of the three lines.
u16 NscLinkLineVisible(u16 link, WindowID* line);
// 1 when the link chosen on the screen is the current link.
u16 NscIsSelectedLinkCurrent();
// The chosen link (an index among the available links; 10 none).
u16 NscGetSelectedLink();
// What leaving applies: the link change and the copies into [GLOBAL].
void NscApplyLinkChoice();

// The description file's name for a driver and instance (-1: "XX") and a language extension.
void NscDescriptionFileName(i32 driverId, i32 instance, const char* extension, char* out, u32 size);
// `text` cut to what fits a box of w x h in the current font: whole lines from the top while
// they fit, each line cut at its last character that fits.
void NscFitTextToBox(const char* text, u16 w, u16 h, char* out, u32 size);

i16 NscNetSetupScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
