// The operating-system surface the game needs besides files, screen, input, sound and sockets.
//
// Everything here stands in for a piece of Win32: the single-instance mutex, named mutexes and
// events (in-process; a wait on the main thread keeps the window's events pumped), threads,
// the tick counters, the platform probe, starting the crash-report program, message boxes,
// the command line and the process exit. Game code reaches the operating system only through
// src/platform; nothing outside it includes SDL or POSIX headers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// ---- process ------------------------------------------------------------------------------

// Records argv; the command line is argv joined with single blanks, as Windows would give it.
void SetCommandLine(int argc, char** argv);
const std::string& GetCommandLine();

// Takes the cross-process lock named `name` (a lock file under HomeDir(), held with flock for
// the process's life). False when another process holds it: "already exists".
bool AcquireInstanceLock(const char* name);
// Tells the player why a second start ends at once: a line on stderr and, where there is a
// display, a message box, so that a start from a desktop menu is not met by silence.
void ReportSecondInstance(const char* name);

// SIGTERM and SIGINT ask the game to end: the window loop sees StopSignal() and quits as a
// closed window does. A wait that never returns to the loop (a swing or a lesson state waiting
// for input that cannot come) must not keep the process alive, so once signalled the process
// is ended 1.5 s later if it has not ended by itself (exit code 128 + the signal); 6 s in the
// sanitizers' builds, whose own shutdown takes that long on a busy machine (StopGraceMs).
void InstallStopSignals();
int StopSignal();
int StopGraceMs();

// The folder for the player's settings (and the lock and registry): TEEMARK_HOME, else
// $XDG_CONFIG_HOME/teemark, else ~/.config/teemark. Created on first use, as far as it can be.
const std::string& HomeDir();
// The folder for what the player makes (saved games and rounds, players, the hall of fame):
// TEEMARK_HOME, else $XDG_DATA_HOME/teemark, else ~/.local/share/teemark. Not created here.
const std::string& PlayerDataDir();

// Flushes every stdio stream and ends the process. Nothing registered with atexit runs
// afterwards that could reorder the game's own shutdown.
[[noreturn]] void ExitProcess(int code);
// Flushes every stdio stream and ends the process at once: no static destructor, nothing
// registered with atexit. For an end decided on a thread other than the main one, which may be
// using those objects at that very moment.
[[noreturn]] void EndProcessNow(int code);
// True on the process's first thread (the one that runs main).
bool OnMainThread();

// Starts a program found beside the running executable ("error.exe" names the crash-report
// viewer), in `folder`, without waiting. Returns a process id, or 0 when it could not start.
int StartProgram(const char* name, const char* folder);
// True while a process started by StartProgram has not ended.
bool ProgramStillRunning(int pid);

// A message box with an OK button; on a machine without a display the text goes to stderr.
void MessageBox(const char* text, const char* caption);

// The platform probe: the Windows 95 family (1) with DirectX 5.01 (0x501) here; TEEMARK_PROBE
// = nt, nodx or dx3 answers as such a machine would, so that the start-up warnings can be tried.
void ProbePlatform(uint32_t* version, uint32_t* platform);

// The computer's name as GetComputerNameA gives it into a buffer of 21 bytes: the host name cut
// at 20 characters (at the first dot too, as a Windows machine's name has none); "PC" when the
// system has none to give.
inline constexpr size_t kComputerNameMax = 20;
std::string ComputerName();
// The name of the person the program runs for: the account's full name (its first comma-separated
// part), else its login name; empty when the system knows neither.
std::string AccountName();

// The running executable's full path (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();
// The file's modification time in the C runtime's ctime form ("Sat Dec 12 14:02:03 2026\n",
// newline included). False when the file has no status.
bool FileTimeText(const char* path, std::string* text);

// Physical memory in bytes (TEEMARK_MEMORY_MB overrides, for the memory-class tests).
uint64_t PhysicalMemory();

// The developer test screen to open instead of the main menu: TEEMARK_TEST_SCREEN in the test
// build; always empty in other builds, so that a stray variable changes nothing there.
std::string TestScreenName();

// Whether the waits that only pace a person are shortened: TEEMARK_QUICK_PACE in the test build
// (the whole-program tests); always false in other builds.
bool QuickPace();

// How long a network game's machine takes over revealing the play view at an address, in ms:
// TEEMARK_REVEAL_WAIT_MS in the test build, so that a road can have the turn owner's swing
// arrive while this machine still reveals; 0 (the game's own pace) unset and in other builds.
uint32_t TestRevealWaitMs();

// How far east (world x, in metres) this machine moves the start of every shot it sends to the
// others: TEEMARK_SHOT_START_SHIFT in the test build, so that a road can have a partner's shot
// arrive that does not fit the receiver's hole; 0 unset and in other builds.
int32_t TestShotStartShift();

// ---- time ---------------------------------------------------------------------------------

// Milliseconds since an arbitrary origin, wrapping at 32 bits like GetTickCount and timeGetTime.
uint32_t GetTickCount();
// A monotonic high-resolution counter in nanoseconds.
uint64_t HighResolutionNanos();
// Wall-clock milliseconds since the program started: what the game's runtime calls clock().
long ClockMs();
void Sleep(uint32_t milliseconds);

// The calendar: seconds since 1970 and their broken-down local time. TEEMARK_FIXED_TIME=SECONDS
// fixes both (the broken-down time then in UTC, so that it is the same on every machine):
// seeds taken from the time then repeat from run to run.
int64_t CalendarSeconds();
struct CalendarTime {
  int second = 0;    // 0..60
  int minute = 0;    // 0..59
  int hour = 0;      // 0..23
  int day = 1;       // day of the month, 1..31
  int month = 1;     // 1..12
  int year = 1970;
  int weekday = 4;   // 0 Sunday .. 6 Saturday
  int yearDay = 0;   // 0..365
};
CalendarTime GetCalendarTime();

// Tests drive time by hand: while set, every clock above reads this many nanoseconds since
// the origin instead of the real clock. Pass a null pointer to return to the real clock.
// The plain form serves tests whose clock only the test's own thread reads; a test whose
// clock other threads read (the network's) hands over an atomic value instead.
void SetTestClock(const uint64_t* nanos);
void SetTestClock(const std::atomic<uint64_t>* nanos);
void SetTestClock(std::nullptr_t);

// The runtime's 15-bit generator: state * 214013 + 2531011, result (state >> 16) & 0x7FFF.
inline constexpr int kRandMax = 32767;
void Srand(unsigned seed);
int Rand();

// Fills `buffer` with `count` bytes from the system's random source (getrandom), for values two
// machines started together must not share. False when the source failed.
bool RandomBytes(void* buffer, size_t count);

// The network trace: `text` is appended to the file named by TEEMARK_NET_TRACE, and nothing is
// written while the variable is unset or empty. Any thread.
void NetTraceWrite(const char* text);
// True while TEEMARK_NET_TRACE names a file (so callers can skip formatting otherwise).
bool NetTraceEnabled();

// ---- threads and locks --------------------------------------------------------------------

using ThreadProc = void (*)(void* arg);
// Starts a detached thread; false when the system refused.
bool StartThread(ThreadProc proc, void* arg);
// A thread its starter waits for: null when the system refused. The system's default stack is
// used whatever size a caller once asked for, and priority hints are not passed on.
struct Thread;
Thread* StartJoinableThread(ThreadProc proc, void* arg);
// Waits for the thread to end and forgets it. Null is allowed. Called from the thread itself it
// does not wait (the thread ends by itself once it returns).
void JoinThread(Thread* thread);

// Named in-process mutexes and events; the same name gives the same object. Mutexes are
// recursive, as Win32's are. A null name makes a new object of its own every time, as an
// unnamed Win32 object is. Each open is matched by one close: a named object goes when its
// last opener closes it, an unnamed one at its close.
struct Mutex;
struct Event;
Mutex* OpenMutex(const char* name);
void CloseMutex(Mutex* mutex);
// Waits for the mutex. On the main thread the wait keeps calling the pump registered with
// SetWaitPump, as MsgWaitForMultipleObjects would let the window answer while it waits.
void LockMutex(Mutex* mutex);
bool TryLockMutex(Mutex* mutex);
void UnlockMutex(Mutex* mutex);
// Holds a mutex for the life of a scope; the module that made the mutex keeps it.
class MutexLock {
 public:
  explicit MutexLock(Mutex* mutex) : mutex_(mutex) { LockMutex(mutex_); }
  ~MutexLock() { UnlockMutex(mutex_); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex* mutex_;
};

Event* OpenEvent(const char* name, bool manualReset);
void CloseEvent(Event* event);
void SetEvent(Event* event);
void ResetEvent(Event* event);
// True when signalled within `milliseconds` (0xFFFFFFFF waits for ever).
bool WaitEvent(Event* event, uint32_t milliseconds);

// The main thread is the one that calls this; lock waits pump only there.
void MarkMainThread();
bool IsMainThread();
using PumpProc = void (*)();
void SetWaitPump(PumpProc pump);

}  // namespace os
