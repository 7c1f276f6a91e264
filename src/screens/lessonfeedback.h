// Swing capture and feedback of the lessons: while a lesson or practice part runs, the swing
// code reports each swing here. The module keeps a short record of the mouse movement and the
// two markers of the lesson panel, measures the shot, and picks one comment out of a fixed
// table of 98 feedback rows; the chosen row's text is typed into teletype channel 2 and its
// speech played.
//
// Which measurements are made depends on the lesson level (0 to 20, lessonstate.h): each level
// marks its own rows as wanted, and the choice takes the wanted rows of the highest priority
// in that level's column, at random among ties, skipping rows still held off since they were
// last given. A comment is never given while the previous one's speech plus 1.5 s runs.
//
// Marker positions are panel x positions: the rest point is 240, a back swing moves below it
// (240 + 52 x speed, speed negative), a down swing above it (240 + 204 x speed). The windows
// stand mirrored (632 - x) for a player whose detail 7 is not 1, so the capture origin (the
// rest point's window x) is 392 for them and 240 otherwise.
//
// Times are the low 32 bits of the program clock, compared by unsigned difference. Main
// thread only.
#pragma once

#include <array>

#include "core/types.h"

inline constexpr u16 kLesFeedbackRowCount = 98;
inline constexpr u16 kLesLevelColumns = 30;
inline constexpr u16 kLesCaptureSize = 2999;
inline constexpr u16 kLesKeySize = 15;

// One row of the feedback table.
struct FeedbackRow {
  std::array<char, kLesKeySize> key{};  // NUL-padded name of the row's text and speech
  u32 holdOff = 0;                      // later choices that must pass before it may come again
  std::array<u8, kLesLevelColumns> priority{};  // by level; 0 = never at that level
  u16 wanted = 0;
  u32 holdOffLeft = 0;
  MemHandle speech = 0;
  u32 speechLength = 0;
};

// The rows, in table order (index 0 BETTER .. 97 BUNKER3D).
const FeedbackRow& LesGetFeedbackRow(u16 row);
// The row of a key; -1 for none.
i16 LesFindFeedbackRow(const char* key);

// ---- hooks of the swing code ----------------------------------------------------------------

// The down-swing position back to the capture origin; largest movement and sample count 0.
void LesResetSwingCapture();
// Appends one sample of a captured swing; the feedback channel's update result.
i16 LesCaptureSample(i16 sample);
// Move the back-swing or down-swing marker by the swing's speed (see above). `hand` non-zero
// marks the first call of a swing.
void LesTrackBackSwing(u16 hand, f32 speed);
void LesTrackDownSwing(u16 hand, f32 speed);
// The swing's sideways movement: side 0, 1 or 2 (levels 3 and above).
void LesSetSwingSide(u16 flag, i16 dx, i16 dy);
// While on, the back-swing picture is the "picture flag" form (1245 + index).
void LesSetPictureFlag(u16 flag);
// 1 while the level is below 3.
u16 LesIsEarlyLevel();
// After a captured swing: markers home, the rhythm analysed, the text run for a second or more.
void LesAfterSwingFeedback();
// The same comment given at a press that starts a swing: no wait, the swing's passes type it on.
void LesGiveSwingFeedback();
// When the comment's time has passed and the capture ran over: runs the text out, 1; else 0.
u16 LesFinishPendingText();
// A swing of the player's own step swept through the ball without the button held, which
// strikes nothing: the comment to hold the button, its text run out, the capture made fresh.
void LesSweptWithoutButton();
// After a shot in a lesson step (see the module's .cpp for the rules by step kind).
void LesShotResult(const WorldPos* rest);
// A swing problem raised by the swing code (codes 1 to 20).
void LesSwingProblem(u16 code);

// ---- analysis and choice ----------------------------------------------------------------------

// What the analysis reads of a shot: lengths in 16.16 metres.
struct LesShotFacts {
  i32 distance = 0;        // D: start point to rest point
  i32 startToPin = 0;
  i32 restToPin = 0;
  u16 fault = 0;           // the swing's fault code (0, 10..20)
  u16 holed = 0;           // the rest lie's class is 13
  u8 restSurface = 0;      // the low byte of the rest lie (1 the green)
  i32 rollShare = 0;       // the flight's statistic 3
  f64 measure[3] = {0, 0, 0};  // the swing's measures 0, 1 and 2
};
// The facts of the last shot, from the recorded start and rest points and the game.
LesShotFacts LesGatherShotFacts();

// Analyses the swing at level L with the game's facts, or with the facts given. Every swing with
// a movement is answered: where the level's rules find nothing to say, a smooth swing is praised
// (or, at level 0, an uneven one told to keep its rhythm); where the rules hold the comment back
// (said too lately, or within its hold-off) its words are shown in the box, unspoken. Only
// a comment still current from the same swing (the swing's problem) stands for the swing alone.
void LesAnalyseSwing(u8 level);
void LesAnalyseSwingWith(u8 level, const LesShotFacts& facts);
// Marks the rows a level wants for these facts (no choice), as the analysis does. Returns 1
// when the swing counts as a success (the next step is allowed).
u16 LesMarkRowsForShot(u8 level, const LesShotFacts& facts);
// The rhythm of the captured samples (class 0 to 3), as the level-0 analysis measures it.
u8 LesRhythmClass();
// Marks one row as wanted (by key); for the analysis and for tests.
void LesMarkFeedback(const char* key);
// Chooses and gives a comment at level L; the row given or -1.
i16 LesChooseFeedback(u8 level);
// Clears the problem code, every row's hold-off and the ring of rows given.
void LesResetFeedback();
// No comment for 30 s, the rhythm ring and good-swing count cleared, channel 2 cleared.
void LesCancelFeedback();
// One update of the feedback channel; repaints window 1226 when it reports 1 or 3. A comment
// just given first stands a moment behind its emptied box (reported as running), so that one
// in the last one's words is seen to come.
i16 LesStepFeedbackText();
// Steps the comment's channel until a comment given stands in its box (its speech may play
// on); at once when there is none.
void LesShowGivenComment();
// One update of the comment's channel, then of the lesson's words (LesStepLessonText), whose
// result it returns: while the lesson waits on its words, a comment just given is typed into
// its box and shown at once, not left untyped until the next swing's samples step it.
i16 LesStepLessonAndFeedbackText();
// Loads the speech of the rows the current level can give and frees the others.
void LesPrepareFeedbackSpeech();
// Stops the effects and frees the lesson's own step speech and every row's: a lesson left in
// the middle of a step's words keeps no block.
void LesFreeSpeech();
// Forgets the rows' speech handles without freeing (a new play screen starts afresh).
void LesClearFeedbackSpeechHandles();

// ---- state ----------------------------------------------------------------------------------------

// The panel x of the swing's rest point: 392, or 240 for a player whose detail 7 is 1.
void LesSetCaptureOrigin(u16 x);
u16 LesGetCaptureOrigin();
// The step's gauges and mouse-pictures flags and the mouse-picture index (kind-8 steps).
void LesSetPictureState(u16 gauges, u16 mousePictures, u16 pictureIndex);
// The current feedback row (-1 none) and clearing it (the "swing now" button).
i16 LesGetCurrentFeedbackRow();
void LesClearCurrentFeedbackRow();
// The problem code noted last.
u16 LesGetProblemCode();
// The side state (0, 1, 2).
u8 LesGetSwingSide();
// Records the shot's start and rest points.
void LesRecordShotPoints(const WorldPos* start, const WorldPos* rest);

struct LesCaptureView {
  u16 count = 0;
  u16 overflow = 0;
  i16 backPosition = 0;     // back-swing marker position (panel units, unmirrored)
  i16 downPosition = 0;     // down-swing marker position
  i16 backMarkerX = 0;      // where window 1233 stands
  i16 downMarkerX = 0;      // where window 1234 stands
  i16 furthestDown = 0;
  i16 largestMovement = 0;
  f32 largestSpeed = 0;
  u8 rhythm[2] = {0, 0};    // newest first
  u16 goodSwings = 0;
  std::array<i16, 10> given{};  // newest first
  i16 unspoken = -1;            // the row whose words the last swing was shown unspoken, not given
  u16 due = 0;
  u32 nextTime = 0;
  u32 dueTime = 0;
};
LesCaptureView LesGetCaptureView();
// For tests: the player's detail 7 as the module reads it (-1 takes it from the player again),
// the capture samples, and everything back to program start.
void LesSetHandForTests(i16 detail7);
// True when the panel stands mirrored (632 - x): the player's detail 7 is not 1, so his back
// swing is a slide to the left.
bool LesPanelMirrored();
void LesSetSamplesForTests(const i16* samples, u16 count);
