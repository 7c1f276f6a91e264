// The keyboard and mouse as DirectInput showed them to the game, fed from SDL events.
//
// The keyboard is a 256-byte state indexed by DirectInput key codes (0x80 while a key is down),
// translated from SDL scan codes by one fixed table, so that the game's scan-code tables work
// whatever the desktop's layout. The mouse is a buffered device: every relative motion, wheel
// turn and button change becomes a record with the offset of the field it changed (X 0, Y 4,
// wheel 8, buttons 12 and up) and a GetTickCount time stamp, kept in a buffer of at most 64
// records; the immediate state (buttons, summed motion) can be read beside it. Devices must be
// acquired before they read; losing the window's focus unacquires them, as a foreground
// DirectInput device is, and acquiring fails until the focus comes back. Without a visible
// window (SDL's offscreen or dummy video driver, or no video at all) the game is always focused.
//
// The display's event pump hands every SDL event to HandleEvent and calls PumpScript once per
// pump. When TEEMARK_INPUT names an input script, the script replaces the real keyboard and
// mouse: its lines become the same SDL events, fed through the same path, one state change per
// pump once the game has read the previous one. The script can also ask for a screenshot
// (through the hook the display registers) and for the program's own quit (read by the window
// system's input pass through ScriptWantsQuit). A script's waits count from the end of the
// command before; the first from the first pump, when the game begins to look at its input.
// "until FILE MS" waits until FILE exists (relative to the program's folder) or MS have passed:
// a test that watches the program's output makes the file once what it waits for has shown.
//
// The test build's script can also move a hand of its own ("hand" ... "end"): a thread plays the
// block's moves and buttons into SDL's own queue on its own clock, whether or not the game reads,
// as a real mouse does; see the hand's section below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace in {

// ---- key codes ----------------------------------------------------------------------------

inline constexpr int kKeyCount = 256;

// The DirectInput key codes the game names; the rest follow the same table.
enum : uint8_t {
  kDikEscape = 0x01,
  kDik1 = 0x02,
  kDik0 = 0x0B,
  kDikMinus = 0x0C,
  kDikEquals = 0x0D,
  kDikBack = 0x0E,
  kDikTab = 0x0F,
  kDikQ = 0x10,
  kDikReturn = 0x1C,
  kDikLeftControl = 0x1D,
  kDikA = 0x1E,
  kDikGrave = 0x29,
  kDikLeftShift = 0x2A,
  kDikBackslash = 0x2B,
  kDikZ = 0x2C,
  kDikRightShift = 0x36,
  kDikSpace = 0x39,
  kDikCapital = 0x3A,
  kDikF1 = 0x3B,
  kDikF10 = 0x44,
  kDikNumpad8 = 0x48,
  kDikSubtract = 0x4A,
  kDikNumpad4 = 0x4B,
  kDikNumpad6 = 0x4D,
  kDikAdd = 0x4E,
  kDikNumpad2 = 0x50,
  kDikDecimal = 0x53,
  kDikF11 = 0x57,
  kDikF12 = 0x58,
  kDikUp = 0xC8,
  kDikLeft = 0xCB,
  kDikRight = 0xCD,
  kDikDown = 0xD0,
  kDikDelete = 0xD3,
};

// The DirectInput code of an SDL scan code (an SDL_Scancode value); 0 for keys the table does
// not know (they never reach the key state).
uint8_t DikFromScancode(int scancode);

// ---- devices ------------------------------------------------------------------------------

enum class Status : uint8_t {
  kOk,
  kBufferOverflow,  // success, but the mouse buffer was full and newer records were lost
  kNotAcquired,     // the device is not acquired
  kInputLost,       // the focus went away: the device is unacquired now
  kNoDevice,        // Init has not created the devices
};
inline bool Succeeded(Status status) {
  return status == Status::kOk || status == Status::kBufferOverflow;
}

// Creates the keyboard and mouse devices (not acquired) and loads the input script named by
// TEEMARK_INPUT on the first call. Calling it again does nothing. Shutdown releases both.
bool Init();
void Shutdown();
bool DevicesExist();

// False while the window lacks the focus (or without devices).
bool AcquireKeyboard();
void UnacquireKeyboard();
// The mouse is exclusive: while acquired the desktop pointer is hidden and SDL reports
// unbounded relative motion. Unacquiring discards the buffered records.
bool AcquireMouse();
void UnacquireMouse();
bool KeyboardAcquired();
bool MouseAcquired();

// The keyboard's 256 state bytes.
Status GetKeyboardState(std::span<uint8_t, kKeyCount> state);

// A key's press (its going down; auto-repeat is none) as the events brought it, and whether a
// shift key was down at that moment. The state above shows what is down at a read; on a busy
// machine many events come between two reads (a typist's "st", a doubled letter, a shift let go
// before its letter), and only the presses in their order say what was typed. Shift keys alone
// are no press. At most kKeyPressesMax wait (later ones are dropped until the game reads); losing
// the focus and Shutdown drop them.
inline constexpr uint32_t kKeyPressesMax = 64;
struct KeyPress {
  uint8_t code = 0;  // the DirectInput code
  bool shift = false;
};
// The oldest waiting press; false when none waits or the keyboard cannot be read (not acquired,
// no focus).
bool TakeKeyPress(KeyPress* press);
// Forgets the waiting presses (the shift keys' state stays).
void DropKeyPresses();

// Offsets of the buffered mouse records (the fields of the immediate state they change).
inline constexpr uint32_t kMouseOffsetX = 0;
inline constexpr uint32_t kMouseOffsetY = 4;
inline constexpr uint32_t kMouseOffsetZ = 8;
inline constexpr uint32_t kMouseOffsetButton0 = 12;  // left
inline constexpr uint32_t kMouseOffsetButton1 = 13;  // right
inline constexpr uint32_t kMouseOffsetButton2 = 14;  // middle
// A button record's data has bit 7 set for down; an axis record's data is the signed motion.
inline constexpr uint32_t kMouseButtonDown = 0x80;
// One wheel notch, as Windows counts it.
inline constexpr int32_t kWheelDelta = 120;

struct MouseRecord {
  uint32_t offset = 0;
  uint32_t data = 0;
  uint32_t timeStamp = 0;  // os::GetTickCount when the event arrived (ms, wraps at 32 bits)
  uint32_t sequence = 0;   // rises by one per report; a report's records share it
};

// The device buffer's capacity and the most records one read returns.
inline constexpr uint32_t kMouseBufferCapacity = 64;

// Sets how many records the device keeps (1 to 64); records arriving while it is full are
// dropped and the next read reports kBufferOverflow, as DirectInput does.
bool SetMouseBufferSize(uint32_t records);

// Moves the oldest buffered records into `out`, at most out.size() and at most 64, and writes
// how many to *count (0 on failure).
Status GetMouseData(std::span<MouseRecord> out, uint32_t* count);

struct MouseState {
  int32_t x = 0;  // motion since the last immediate read
  int32_t y = 0;
  int32_t z = 0;
  uint8_t buttons[4] = {};  // 0x80 while down: left, right, middle, fourth
};
// The immediate state; reading it clears the summed motion (not the buffered records).
Status GetMouseState(MouseState* state);
// How many times a mouse button has gone down since the devices started: a reader that only
// looks now and then (the opening's skip) tells from it that a click came and went between two
// looks, and leaves the click's records to the pointer.
uint32_t MouseButtonPresses();

// The next character typed (SDL text input converted to Windows-1252); false when none.
// Characters outside that code page are dropped. At most 64 wait.
bool ReadTypedChar(uint8_t* ch);

// True while the game's window has the keyboard focus; always true when headless or while an
// input script runs.
bool HasFocus();

// Relative mouse mode (pointer hidden and held, motion unbounded); the mouse's acquisition
// turns it on and off, the swing may set it itself.
void SetRelativeMouseMode(bool on);

// The game's pointer and the system's. With a real window the game's pointer follows where the
// system pointer is (SetPointerFollowsSystem, set by the display), whatever kind of motion the
// device reports: relative mouse movement, or the jumps of a tablet, a remote desktop or a
// virtual machine's pointer integration. A reader of the raw movement (the swing, the mouse's
// calibration) asks for it with SetRawMotion: the window goes into relative mode, the motion is
// unbounded and the system pointer's place is not followed until it lets go. Headless, or while
// an input script drives, the game's pointer moves by the relative motion alone.
void SetPointerFollowsSystem(bool on);
bool PointerFollowsSystem();
void SetRawMotion(bool on);
// The system pointer's place (640 x 480 screen coordinates) when it has been reported since the
// last take; false when it has not moved, or while it is not followed.
bool TakePointerPlace(int* x, int* y);
// Puts the system pointer at a place of the game's screen (the display registers how), so that
// both agree where the game moved its pointer itself. Nothing while it is not followed.
using PointerWarpHook = void (*)(int x, int y);
void SetPointerWarpHook(PointerWarpHook hook);
void WarpPointer(int x, int y);

// ---- events -------------------------------------------------------------------------------

// Every SDL event the display's pump takes from the queue comes here; only input and focus
// events are looked at. While a script runs, real keyboard, mouse and text events are ignored.
void HandleEvent(const SDL_Event& event);

// Called by the display's pump once per pump (and by the input reads): lets the input script
// feed its next events when their time has come.
void PumpScript();

// ---- the input script ---------------------------------------------------------------------

// The display registers how to write the front surface to a file (BMP).
using ScreenshotHook = void (*)(const char* file);
void SetScreenshotHook(ScreenshotHook hook);
// Called after each `shot` of an input script, with its file name (the window system's layout
// check of the test build). LayoutCheckWanted: TEEMARK_LAYOUT is set; LayoutListAllWanted:
// TEEMARK_LAYOUT_ALL is set (the check lists every shown window, not only the faults).
void SetShotObserver(ScreenshotHook hook);
bool LayoutCheckWanted();
bool LayoutListAllWanted();

// The game's pointer registers how to read where it is and its speed divisors, so that
// "moveto" and "click" can reach a screen position through relative motion alone. Without it
// the script estimates the position itself (starting at 320, 240, divisors 1).
using PointerQuery = bool (*)(int* x, int* y, int* divisorX, int* divisorY);
void SetPointerQuery(PointerQuery query);

// True once the script has reached "quit"; stays true. The window system's input pass sends
// the quit message (18) when it sees it.
bool ScriptWantsQuit();
// True while a script replaces the real devices (also after its last line).
bool ScriptActive();
// True once every line of the script has been carried out.
bool ScriptFinished();
// The script's clock in milliseconds (-1 without a script): its waits summed, running on with
// real time only through a wait under way (never past its end) and after the last line. No
// record fed later carries an older time stamp, so a reader may take every moment before it as
// complete. Mouse records fed by a script are stamped with the script's time, not the moment
// they are fed.
int64_t ScriptClockMs();

enum class ScriptOp : uint8_t {
  kNone,  // a blank or comment line
  kWait,
  kReady,
  kMoveTo,
  kMove,
  kDown,
  kUp,
  kClick,
  kKey,
  kKeyDown,
  kKeyUp,
  kText,
  kShot,
  kQuit,
  kRelease,  // the real keyboard and mouse take over from here
  kUntil,
  kCue,   // wait for the program's own cue (RaiseScriptCue)
  kSettle,  // wait until the window loop next finds nothing to do (NoteIdlePass)
  kGame,  // a verb the game carries out (test build): the whole line goes to the game's hook
  kHand,  // a hand of its own plays the block (test build): see the hand's section below
  kEnd,   // the end of a hand's block (never left among the script's commands)
};

struct ScriptCommand {
  ScriptOp op = ScriptOp::kNone;
  int line = 0;
  int32_t a = 0;      // wait, until, cue, settle: ms; moveto, click: x; move: dx; down, up: 0 left, 1 right
  int32_t b = 0;      // moveto, click: y; move: dy
  int scancode = 0;   // key, keydown, keyup: the SDL scan code
  std::string text;   // text: the characters in Windows-1252; shot, until: the file name; cue: its name;
                      // a game verb: its line
  std::vector<ScriptCommand> block;  // hand: its lines (move, down, up, wait)
};

// ---- the program's own cues ------------------------------------------------------------------

// A moment a whole-program road waits for, raised by the game itself where it reaches it (the
// opening's steps, a flight shown to its rest, the hole preview's frames). "cue NAME MS" holds the
// script until the program has raised NAME once more than the earlier "cue NAME" steps took (a
// raise before the script got there counts), at most MS: the command after it runs at the
// program's next pump or read of its input, in the program's own time, so that a screenshot of
// a state that lasts a few frames at the quick pace is taken in it however busy the machine is
// (a test watching the output for an "until" sees a line tens or hundreds of milliseconds late).
// Raised on the main thread; a cue nobody waits for costs a counter. The test build prints
// "CUE NAME" as it is raised while a script runs.
void RaiseScriptCue(std::string_view name);

// A pass of the window loop that found nothing to do: no input, no delayed message due, the
// screen brought up to date. "settle MS" holds the script until such a pass has begun and ended
// after the step began, at most MS: what the commands before it set off (a screen built by a
// click's handler, a page turned) has been carried out and drawn, so that a screenshot after
// it shows the screen the click asked for, however long that took. Waits the game schedules for
// itself (a delayed message, a paced animation) are not waited for: they have cues of their own.
void NoteIdlePass();

// ---- the game's verbs (test build) ------------------------------------------------------------

// The test build's script also holds verbs that only the game can carry out: "place" (the
// current player's ball put at rest at a point of the hole), "strike" (a shot of given power,
// bearing and curve played through the swing's replay) and "plan" (the shot the computer
// golfer's planner chooses towards a target). The script knows their names only: the line goes
// whole to the hook the game installs, which parses it and answers
//   kGameVerbDone     carried out (or handed to the game's own loop, which carries it out);
//   kGameVerbNotNow   the game cannot take it yet (no address, a swing under way): the script
//                     asks again every kScriptUntilPollMs for at most kScriptGameVerbWaitMs;
//   kGameVerbRefused  a wrong line or an impossible request: the game has said why on stderr.
// Without a hook (or outside the test build, where the words are unknown) the line is skipped.
enum GameVerbAnswer : int { kGameVerbDone = 0, kGameVerbNotNow = 1, kGameVerbRefused = 2 };
using GameVerbHook = int (*)(const char* line);
void SetGameVerbHook(GameVerbHook hook);
// Whether `verb` is one of the game's verbs (always false outside the test build).
bool IsGameVerb(std::string_view verb);
inline constexpr int64_t kScriptGameVerbWaitMs = 60000;

// Parses one line. False, with a message in *error, for a line that is not a command.
bool ParseScriptLine(std::string_view line, ScriptCommand* command, std::string* error);

// Replaces any script by the one in `text`; `name` labels its error messages on stderr. Bad
// lines are reported and skipped; the result is false when there was any.
bool LoadScript(std::string_view text, std::string_view name);
// Loads a script file; a file that cannot be read is reported and gives an empty script, so
// that input stays idle rather than falling back to the real devices.
bool LoadScriptFile(const char* path);
// The commands of the loaded script (for tests).
const std::vector<ScriptCommand>& ScriptCommands();

// The script's pacing: a state change is held until the game has read its device and a pump
// (or this long) has passed since that read, and at most kScriptReadTimeoutMs when nothing
// reads. "ready" waits for the game's first read of the pointer for at most
// kScriptReadyTimeoutMs: start-up (the music's fade pumps messages and watches the keyboard
// for a second or more) may take that long on a loaded machine.
inline constexpr int64_t kScriptHoldMs = 20;
// How often "until" looks for its file.
inline constexpr int64_t kScriptUntilPollMs = 50;
inline constexpr int64_t kScriptReadTimeoutMs = 5000;
inline constexpr int64_t kScriptReadyTimeoutMs = 60000;

// ---- the hand (test build) ------------------------------------------------------------------

// A script's own moves wait for the game to read each one, and reach it without passing SDL's
// queue: a game that stops reading (a wait of its own at a swing's press) held the script's hand
// back with it, and SDL's filter and watchers (the report's time, the renderer's scaling of a full
// screen's relative motion) never saw them. A hand is the mouse a person moves instead:
//   hand
//   down left
//   wait 50          # the hand still for 50 ms
//   move 18 0        # a report of the mouse
//   wait 25
//   move 18 0
//   up left          # at once after the move before it
//   end
//   cue hand-end 10000  # wait until the program has taken the hand's last report
// A thread makes each line's report at its time on the hand's own clock, the block's waits summed
// from the hand's start, and leaves it waiting, as a real report waits in the X server's
// connection until the game next pumps its events: the pump (FeedHand) hands the waiting reports
// into SDL's queue then, each with the hand's time of it noted as the server's time of a real
// report is (SDL_PushEvent runs the event filter and watchers, so the report is marked and
// scaled as a real mouse's is). A game that stops pumping gets the reports late, as one burst,
// each still with its own time. The script goes on at once and should wait while the hand plays
// ("cue hand-end", an "until"): the records are stamped on the script's clock where the script stood when the hand began plus the hand's own time since, so a script
// that moved on meanwhile makes them wait for its clock. The program raises the cue "hand-end" as
// it takes the last report. A "hand" while another plays waits for it to end. The test build
// prints, on GetTickCount's clock (the game's own, as the records' stamps are made), "hand: down
// T", "hand: up T" and "hand: last T" as the program takes a button's report and the last one,
// and, once a hand has played, "hand: cue NAME T" beside each "CUE NAME", so a road measures how
// soon the program answered what the hand did. Outside the test build "hand" and "end" are
// unknown words.
//
// The display names the window the hand's events belong to (the renderer scales only its own
// window's motion); 0 when there is none. A hand still playing is stopped by Shutdown, by a
// script loaded afresh and by the tests' reset (its remaining lines are dropped).
void SetHandWindow(uint32_t windowId);
// The display's pump calls this before it reads SDL's queue: the hand's waiting reports go in.
// Nothing outside the test build.
void FeedHand();
// How many of the hand's reports wait for the next pump (the tests wait on it).
size_t HandReportsWaiting();

// ---- tests --------------------------------------------------------------------------------
// Forces the headless answer (focus always true) on or off instead of asking SDL.
void SetHeadlessForTests(bool headless);

}  // namespace in
