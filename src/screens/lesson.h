// The lessons and practice: the introductory lesson (started by a waiting "lesson.txt" or from
// the practice screen), the eight lesson holes of the lesson course with the shot length shown,
// and the 24 practice parts that mix demonstrations, videos, talk and the player's own swings.
//
// The module runs one script interpreter over the compiled steps of lessonscripts.h, keeps the
// options it changes to put them back at the end, and owns the practice screen (1200), the
// lesson intro screen (1221) and the panels and header it lays over the play screen (200).
// The lesson course is the demo course 3; its hole 1 is built so that every lesson tee lies on
// what its lesson needs (the tee, the rough, the fairway, a greenside bunker, the green).
// Main thread only.
#pragma once

#include <span>

#include "core/types.h"
#include "screens/lessonscripts.h"
#include "window/screenids.h"

inline constexpr u32 kLesCourse = 3;
inline constexpr u8 kLesHole = 1;

// ---- tables -----------------------------------------------------------------------------------------

// The lesson level of a lesson number (0 to 29): 0-13 as they are, 11-13 repeated for 14-22,
// then 14-20 for 23-29; 0 beyond the table.
u8 LesLevelOfLesson(u16 number);
// The title text of a level (0 to 20).
TextID LesLevelTitle(u8 level);
// A lesson's tee (x and z in 16.16 metres; height 0) and its script panel's place, for lesson
// numbers 5 to 28; false for others.
bool LesGetLessonTable(u16 number, WorldPos* tee, u16* panelX, u16* panelY);
// The introductory lesson's tee: x -5.0 m, z 8.5 m.
WorldPos LesIntroTee();

// ---- modes ---------------------------------------------------------------------------------------------

u16 LesLessonFileExists();
// Starts the introductory lesson; 1 when the play screen could be created.
u16 LesStartLessonMode();
ErrorCode LesCreatePracticeScreen();
void LesReturnToPlayScreen();
void LesEndLesson();
void LesRestoreSystemOptions();
u16 LesPracticeBack();
void LesReleaseReplay();
void LesForgetGuestPlayer(u16 fileNumber);
WinHandle LesGetIntroScreenHandle();
// While a lesson or course lesson runs: 1 and the rectangle as x0, y0, x1, y1.
u16 LesGetViewRect(u16 rect[4]);
u16 LesGetPanelRect(u16 rect[4]);
// While the lesson panel (1224) or the small panel (1237) is shown: 1 and the 3-D view above
// them, 0, 0, 640, 368; else 0 with the rectangle untouched.
u16 GscGetLowerPanelRect(i16 rect[4]);
// The tee that the lesson's ball starts at, into *out; returns out.
WorldPos* LesGetLessonTee(WorldPos* out);
// The ball at the lesson's tee: position, lie, the rest point and the distance shown.
void LesPlaceBallAtLessonTee(WorldPos* out);
// Enters a lesson hole (lesson number 5, 8, ... 26); starts a practice part (5 to 28).
void LesEnterCourseLesson(u16 number);
void LesStartPractice(u16 number);
void LesChooseHand(u16 choice);
// The hand part of that choice: the current player gets detail 2 (1 right-handed) and detail 7
// of the hand (0 for 1222, the left hand; 1 for 1223, the right) and the capture origin matches.
void LesTakeHand(u16 choice);
void LesChooseLessonClub();
// After a shot in a lesson or practice part (the swing's result code); at each new turn.
void LesAfterShot(u16 result);
void LesShowTurnPanels();
// The play of a hole hands a shot here once the ball is at rest (the swing's result code): in a
// lesson the shot is measured and commented, the ball addressed again at its spot and the
// script goes on; on a lesson hole the shot length is shown and the player addresses again.
// 1 when a lesson or lesson hole took the shot, else 0 (the after-shot panel follows).
u16 LesHandOverShot(u16 result);
// A click on a lesson window (and every in-game menu command first).
void LesButtonCommand(WindowID wid);

// ---- the interpreter --------------------------------------------------------------------------------

void LesNextStep();
void LesStepBack(u16 chapters);
void LesSkipChapter();
void LesRunStep();
// Where stepping lands, for a script and a position in it: back by `chapters` chapter starts
// (never before the first step, which is index 0) and forward to the next chapter start or
// the end. Steps forward since the first step are the index.
u16 LesStepBackIndex(std::span<const LessonRecord> script, u16 index, u16 chapters);
u16 LesSkipIndex(std::span<const LessonRecord> script, u16 index);
const LessonRecord* LesGetCurrentStep();
u16 LesGetLessonNumber();
u8 LesGetPanelState();

// ---- recorded swings and videos ------------------------------------------------------------------

// 0 when a recorded swing's 133-byte header is one the lessons accept (magic 769, byte 75 is
// 1, u16 at 54 is 0), else 83.
ErrorCode LesCheckRecordedHeader(std::span<const u8> header);
// Loads "<lesson folder><name>.rec" and replays it: 57 not found, 83 not accepted, 6 no
// memory, 90 a damaged shot block; 0 when the replay was set up.
ErrorCode LesPlayRecordedSwing(const char* name);
// Plays a lesson video with the step's text; 86 when Esc ended it, else 0.
u16 LesPlayVideoStep(const char* name, u16 reloadSwingTable);

// ---- screens (lessonscreens.cpp) ----------------------------------------------------------------------

void LesRegisterClasses();
void LesShowPracticeScreen();
ErrorCode LesCreateIntroScreen();
// The intro screen's hand buttons: the button of a hand choice (0, 1) and the text it shows.
struct LesHandButton {
  WindowID wid;
  TextID text;
};
LesHandButton LesGetHandButton(u16 choice);
void LesShowIntroScreen();
void LesShowHandChoice();
ErrorCode LesCreateLessonPanels();
void LesDestroyLessonPanels();
ErrorCode LesCreateLessonHeader();
void LesDestroyLessonHeader();
ErrorCode LesCreateLevelButtons();
void LesArrangeLessonPanels();
void LesShowPlayScreen();
void LesShowCourseLessonScreen();
void LesShowStepButtons();
void LesShowDistance(i32 distance);
// What the header's figure is: the way to the pin at the lesson's spot, the last shot's length
// once a shot has been played from it.
void LesShowDistanceLabel(TextID label);
void LesSetTopicPicture(u32 index);
void LesPlaceScriptPanel(u16 x, u16 y);
// The player chooser of the practice screen: lines 1268 to 1273 under 1210, one per saved player
// of list 2, with the slider 1276 when there are more than six.
void LesToggleChooser();
void LesCloseChooser();
u16 LesIsChooserOpen();
inline constexpr u16 kLesNoGuest = 0xFFFF;
// The list position shown on chooser line 0..5, or kLesNoGuest for an empty line.
u16 LesChooserEntry(u16 line);
// The entry 1210 names the chosen saved player (0: its own text again).
void LesShowChosenGuest(u16 fileNumber);
// A saved player chosen on the practice screen takes the lessons: his list position and file
// number are remembered; entering a lesson hole loads his profile (LesLoadGuestPlayer, 1 when
// loaded), whose name, hand, golfer and mouse range the lesson player then has.
void LesChooseGuest(u16 position);
u16 LesLoadGuestPlayer();
// The chosen saved player's file number, 0 when none is chosen.
u16 LesGetChosenGuest();
u16 LesIsGuestLoaded();

i16 GwpPracticeProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 LesIntroScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 LesLessonPanelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 LesHistogramProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 LesChooserSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// For the screens: the module state they show.
u16 LesIsIntroSeen();
void LesSetIntroSeen(u16 seen);
void LesSetPanelState(u8 state);
void LesSetCurrentStepRecord(const LessonRecord* step);
u16 LesIsIntroScript();
