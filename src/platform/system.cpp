// Linux answers to the Win32 services the game uses; see system.h.
#include "platform/system.h"
#include "platform/statereset.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// Answers the game's process, time, random, trace and locking calls with POSIX, SDL and the C++
// library. Much of its behaviour is chosen by environment variables, some read once and kept,
// others read at each call. The tick counters derive from one nanosecond clock, which a test can
// replace through shared pointers. Named mutexes and events live in two maps that own them and
// count their openers. MarkMainThread and SetWaitPump must have been called before LockMutex can
// keep the window answering during a wait. A stop signal passes from its handler through a
// semaphore to a watching thread, which ends a process that outlives its grace.
extern char** environ;

namespace os {

namespace {

std::string g_commandLine;

// Kept open for the life of the process: closing it would release the instance lock.
int g_instanceLockFd = -1;

// After a setter has finished, at most one of these two pointers is set; both null means the real
// clock. The pointed-to value belongs to the test and must outlive its use here.
std::atomic<const uint64_t*> g_testClock{nullptr};
std::atomic<const std::atomic<uint64_t>*> g_atomicTestClock{nullptr};
// Taken during static initialisation, before main, so the real clock counts from about the start
// of the program.
const auto g_origin = std::chrono::steady_clock::now();

unsigned g_randState = 1;
// The runtime generator as at the start of a process: a test's draws (the computer golfers',
// the generated golfers') do not depend on the tests before it.
const StateReset kSystemRandReset(kStateLayerPlatform, [] { g_randState = 1; });

// A default id matches no running thread, so until MarkMainThread is called IsMainThread is false
// everywhere. It is a plain variable: set it before starting threads that read it.
std::thread::id g_mainThread;
std::atomic<PumpProc> g_waitPump{nullptr};

// Makes each leading part of the path in turn, since mkdir creates one level at a time: "/a/b"
// tries "/a", then "/a/b". The empty part before a leading slash is skipped. Results are ignored,
// because a folder that already exists fails too; a real failure shows up later, when a file is
// opened there.
void MakeFolders(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty()) mkdir(partial.c_str(), 0755);
    }
    if (i < path.size()) partial += path[i];
  }
}

// The game changes to its data folder at start-up: a home named relative to where the player
// started it must still mean that folder.
std::string Absolute(std::string dir) {
  if (dir.empty() || dir[0] == '/') return dir;
  char here[PATH_MAX];
  // Without a current folder to put in front, the relative name is handed back as it came.
  if (getcwd(here, sizeof here) == nullptr) return dir;
  return std::string(here) + "/" + dir;
}

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  if (path.empty()) return ".";
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Judges by the environment alone and opens no connection. An offscreen or dummy SDL driver wins
// over a set DISPLAY, so a message box is not tried where nobody could see it.
bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    return false;
  }
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

// ---- process ------------------------------------------------------------------------------

void SetCommandLine(int argc, char** argv) {
  // Clearing first lets a second call replace the line instead of adding to it. No quotes are
  // added: the arguments "game" and "a b" become "game a b", so the original division cannot be
  // recovered.
  g_commandLine.clear();
  for (int i = 0; i < argc; ++i) {
    if (i > 0) g_commandLine += ' ';
    g_commandLine += argv[i];
  }
}

const std::string& GetCommandLine() { return g_commandLine; }

// The first call fixes the answer for the life of the process. A relative setting is resolved
// against the folder current at that moment, so that call must come before the program changes
// folder. An empty variable counts as unset and the next choice is tried.
const std::string& HomeDir() {
  static const std::string home = [] {
    std::string dir;
    if (const char* h = std::getenv("TEEMARK_HOME"); h && *h) {
      dir = h;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
      dir = std::string(x) + "/teemark";
    } else if (const char* u = std::getenv("HOME"); u && *u) {
      dir = std::string(u) + "/.config/teemark";
    } else {
      dir = "/tmp/teemark";
    }
    dir = Absolute(dir);
    MakeFolders(dir);
    return dir;
  }();
  return home;
}

// Chosen once, at the first call, like HomeDir, and with the same need to come before a change of
// folder when the setting is relative. With TEEMARK_HOME set, both functions give the same folder.
const std::string& PlayerDataDir() {
  static const std::string folder = [] {
    if (const char* h = std::getenv("TEEMARK_HOME"); h && *h) return Absolute(h);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return Absolute(x) + "/teemark";
    if (const char* u = std::getenv("HOME"); u && *u) return std::string(u) + "/.local/share/teemark";
    return std::string("/tmp/teemark");
  }();
  return folder;
}

bool AcquireInstanceLock(const char* name) {
  std::string file = HomeDir() + "/";
  // Blanks and slashes become underscores so that the name stays one file name inside the home
  // folder: "My Game" gives "My_Game.lock".
  for (const char* p = name; *p; ++p) file += (*p == ' ' || *p == '/') ? '_' : *p;
  file += ".lock";
  // Close-on-exec keeps the descriptor out of programs started later. A flock lasts while any copy
  // of its descriptor is open, so an inherited one would hold the lock after the game had ended.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return true;  // no lock file possible: behave as the only instance
  // LOCK_NB makes a held lock fail at once instead of waiting for the other copy to end.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  g_instanceLockFd = fd;
  return true;
}

void ReportSecondInstance(const char* name) {
  const std::string text = std::string(name) + " is already running with the home folder " + HomeDir() +
                           "; only one copy can play at a time. Close the other one first.";
  // The line goes out before the message box, which blocks until the player closes it.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (HasDisplay()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, name, text.c_str(), nullptr);
}

namespace {

std::atomic<int> g_stopSignal{0};
sem_t g_stopPosted;
// Guards against a second installation, which would reinitialise a semaphore the watching thread
// may be waiting on.
bool g_stopInstalled = false;
// The sanitizers' builds run everything several times slower and check the heap for leaks as
// the process ends: on a busy machine their shutdown alone outlasted a player's 1.5 s.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kStopGraceMs = 6000;
// The text is kept beside the number because WatchStop prints it without formatting; change both
// together.
constexpr char kStopGraceText[] = "6 s";
#else
constexpr int kStopGraceMs = 1500;
constexpr char kStopGraceText[] = "1.5 s";
#endif

// Only async-signal-safe calls here: the flag, and sem_post to wake the watch below.
void OnStopSignal(int signal) {
  int none = 0;
  // The exchange succeeds for the first signal alone. Later ones neither post again nor change the
  // number, so the exit code names the signal that began the stop.
  if (g_stopSignal.compare_exchange_strong(none, signal)) sem_post(&g_stopPosted);
}

// Sleeps until the handler posts, then gives the rest of the process its grace. If the process
// ends normally in that time, this thread ends with it and the message is not printed.
void WatchStop() {
  // sem_wait can return early when a signal handler interrupts it; the loop goes back to waiting,
  // so the grace starts at a real post.
  while (sem_wait(&g_stopPosted) != 0) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
  const int signal = g_stopSignal.load();
  static constexpr char kStart[] = "The Teemark did not end within ";
  static constexpr char kEnd[] = " of being asked to stop; it ends now.\n";
  for (const std::string_view part : {std::string_view(kStart), std::string_view(kStopGraceText), std::string_view(kEnd)}) {
    // A direct write avoids stdio's locks, which a stuck thread might be holding.
    const ssize_t written = write(STDERR_FILENO, part.data(), part.size());
    (void)written;
  }
  // _exit runs no destructors or atexit handlers, which could hang as well. The code is 143 for
  // SIGTERM (15) and 130 for SIGINT (2).
  _exit(128 + signal);
}

}  // namespace

void InstallStopSignals() {
  if (g_stopInstalled) return;
  g_stopInstalled = true;
  // The semaphore must be ready before the handlers are installed, since a signal may arrive
  // straight after sigaction.
  sem_init(&g_stopPosted, 0, 0);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes many interrupted system calls, so code elsewhere sees fewer EINTR failures.
  // The game therefore learns of the stop by asking StopSignal.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::thread(WatchStop).detach();
}

// Zero until a signal arrives, then the first signal's number for good.
int StopSignal() { return g_stopSignal.load(); }

int StopGraceMs() { return kStopGraceMs; }

void ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

void EndProcessNow(int code) {
  // _exit does not flush stdio, so buffered output would be lost without this.
  std::fflush(nullptr);
  ::_exit(code);
}

// On Linux the first thread's id equals the process id. This needs no earlier MarkMainThread,
// unlike IsMainThread.
bool OnMainThread() { return ::gettid() == ::getpid(); }

int StartProgram(const char* name, const char* folder) {
  // "error.exe" is the crash-report viewer, built beside the game as teemark-errorreport.
  std::string program = name;
  if (program == "error.exe") {
    program = "teemark-errorreport";
#ifdef TEEMARK_TEST_BUILD
    // The unit tests end hundreds of children through the fatal-error report and read the
    // report itself (error.txt); the viewer would be a program started, and left behind, for
    // each of them. Their main sets TEEMARK_NO_REPORT_VIEWER.
    const char* off = std::getenv("TEEMARK_NO_REPORT_VIEWER");
    if (off != nullptr && *off != '\0' && *off != '0') return 0;
#endif
  }
  const std::string path = ExecutableFolder() + "/" + program;
  // Tested before spawning, so a missing or non-executable program gives 0 without a child being
  // made.
  if (access(path.c_str(), X_OK) != 0) return 0;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change is made in the child alone; the game's own current folder stays as it is.
  if (folder && *folder) posix_spawn_file_actions_addchdir_np(&actions, folder);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number rather than setting errno, so zero means started. The
  // child gets this process's environment.
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<int>(pid) : 0;
}

bool ProgramStillRunning(int pid) {
  // waitpid reads 0 and negative numbers as groups or any child, and could collect an unrelated
  // one. This also makes StartProgram's failure value 0 count as not running.
  if (pid <= 0) return false;
  int status = 0;
  // WNOHANG gives 0 while the child runs. Once it has ended, the first call collects it and gets
  // its id; later calls get -1. Both count as ended.
  return waitpid(pid, &status, WNOHANG) == 0;
}

void MessageBox(const char* text, const char* caption) {
  if (!HasDisplay() ||
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) != 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  }
}

void ProbePlatform(uint32_t* version, uint32_t* platform) {
  // A Linux machine is as good as the Windows 95 family with DirectX 5.01: every interface the
  // game asks of it is there.
  *version = 0x501;
  *platform = 1;
  // The defaults are already written, so an unset or unknown value leaves them standing.
  const char* probe = std::getenv("TEEMARK_PROBE");
  if (!probe) return;
  if (std::strcmp(probe, "nt") == 0) {
    *version = 0x300;
    *platform = 2;
  } else if (std::strcmp(probe, "nodx") == 0) {
    *version = 0;
    *platform = 1;
  } else if (std::strcmp(probe, "dx3") == 0) {
    *version = 0x300;
    *platform = 1;
  }
}

bool QuickPace() {
#ifdef TEEMARK_TEST_BUILD
  // Read once, so a change of the variable after the first call has no effect. Only the first
  // character is tested against '0': "1" and "yes" turn it on, while "0" and "01" leave it off.
  static const bool quick = [] {
    const char* value = std::getenv("TEEMARK_QUICK_PACE");
    return value != nullptr && *value != '\0' && *value != '0';
  }();
  return quick;
#else
  return false;
#endif
}

uint32_t TestRevealWaitMs() {
#ifdef TEEMARK_TEST_BUILD
  static const uint32_t ms = [] {
    const char* value = std::getenv("TEEMARK_REVEAL_WAIT_MS");
    // Text that does not start with a number gives 0, the same as unset.
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : 0u;
  }();
  return ms;
#else
  return 0;
#endif
}

int32_t TestShotStartShift() {
#ifdef TEEMARK_TEST_BUILD
  static const int32_t metres = [] {
    const char* value = std::getenv("TEEMARK_SHOT_START_SHIFT");
    // The clamp is done on the long, before narrowing to 32 bits: "20000" gives 10000 and "-20000"
    // gives -10000.
    return value != nullptr ? static_cast<int32_t>(std::clamp<long>(std::strtol(value, nullptr, 10), -10000, 10000)) : 0;
  }();
  return metres;
#else
  return 0;
#endif
}

std::string TestScreenName() {
#ifdef TEEMARK_TEST_BUILD
  if (const char* name = std::getenv("TEEMARK_TEST_SCREEN"); name != nullptr) return name;
#endif
  return {};
}

uint64_t PhysicalMemory() {
  if (const char* mb = std::getenv("TEEMARK_MEMORY_MB"); mb && *mb) {
    // The factors are 64-bit, so sizes of 4 GB and more do not overflow: "64" gives 67108864
    // bytes.
    return std::strtoull(mb, nullptr, 10) * 1024ull * 1024ull;
  }
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  // Takes a key and a number from each line and drops the rest, such as the "kB" unit. The loop
  // ends at the first line not of that shape or when the file cannot be read; the answer is then
  // the 64 MB below.
  while (meminfo >> key >> kb) {
    if (key == "MemTotal:") return kb * 1024ull;
    meminfo.ignore(256, '\n');
  }
  return 64ull * 1024 * 1024;
}

// ---- time ---------------------------------------------------------------------------------

uint64_t HighResolutionNanos() {
  // The atomic test clock is asked first, then the plain one, then the steady clock, which changes
  // to the system's date do not move.
  if (const std::atomic<uint64_t>* shared = g_atomicTestClock.load()) return shared->load();
  if (const uint64_t* test = g_testClock.load()) return *test;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - g_origin)
                                   .count());
}

// The cut to 32 bits makes the count wrap after 4294967296 ms, about 49.7 days. Compare two
// readings by unsigned subtraction, which stays right across one wrap.
uint32_t GetTickCount() { return static_cast<uint32_t>(HighResolutionNanos() / 1000000u); }

std::string ComputerName() {
  char buffer[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends the string if the
  // name fills it.
  if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == 0) return "PC";
  std::string name(buffer);
  // "build.example" becomes "build". A dot in first place is left alone, as cutting there would
  // leave an empty name.
  if (const size_t dot = name.find('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.size() > kComputerNameMax) name.resize(kComputerNameMax);
  return name;
}

std::string AccountName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, so a size is chosen here.
  if (size <= 0) size = 16384;
  std::string buffer(static_cast<size_t>(size), '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  // The strings in entry point into buffer, so the name is copied into its own string before
  // buffer goes. An unknown user is reported as success with a null found, hence both tests.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  std::string name = found->pw_gecos != nullptr ? found->pw_gecos : "";
  // The full-name field may hold further parts after commas: "Full Name,Room 1" gives "Full Name".
  // If nothing but blanks is left, the login name is used.
  if (const size_t comma = name.find(','); comma != std::string::npos) name.resize(comma);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty() && found->pw_name != nullptr) name = found->pw_name;
  return name;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so a byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return std::string();
  buffer[n] = '\0';
  return buffer;
}

bool FileTimeText(const char* path, std::string* text) {
  struct stat status {};
  if (stat(path, &status) != 0) return false;
  char buffer[64];
  const time_t when = status.st_mtime;
  struct tm local {};
  // The text is assigned after both conversions succeed, so a false return leaves the caller's
  // string untouched.
  if (localtime_r(&when, &local) == nullptr || asctime_r(&local, buffer) == nullptr) return false;
  *text = buffer;
  return true;
}

long ClockMs() { return static_cast<long>(HighResolutionNanos() / 1000000u); }

void Sleep(uint32_t milliseconds) {
  // Waits in real time even while a test clock is set.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTestClock(const uint64_t* nanos) {
  // The atomic clock has priority in HighResolutionNanos, so one left set would hide the plain
  // clock stored next.
  g_atomicTestClock.store(nullptr);
  g_testClock.store(nanos);
}

void SetTestClock(const std::atomic<uint64_t>* nanos) {
  g_testClock.store(nullptr);
  g_atomicTestClock.store(nanos);
}

// A bare nullptr would fit both pointer forms equally well; this overload makes such a call
// unambiguous.
void SetTestClock(std::nullptr_t) {
  g_testClock.store(nullptr);
  g_atomicTestClock.store(nullptr);
}

namespace {

// TEEMARK_FIXED_TIME as seconds, when it is set to a whole number.
bool FixedTime(int64_t* seconds) {
  const char* fixed = std::getenv("TEEMARK_FIXED_TIME");
  if (fixed == nullptr || *fixed == '\0') return false;
  char* end = nullptr;
  const long long value = std::strtoll(fixed, &end, 10);
  // The whole text must be a number: "12x" is refused, and the callers then use the real time.
  if (end == fixed || *end != '\0') return false;
  *seconds = value;
  return true;
}

}  // namespace

int64_t CalendarSeconds() {
  int64_t seconds = 0;
  if (FixedTime(&seconds)) return seconds;
  return static_cast<int64_t>(std::time(nullptr));
}

CalendarTime GetCalendarTime() {
  int64_t seconds = 0;
  const bool fixed = FixedTime(&seconds);
  if (!fixed) seconds = static_cast<int64_t>(std::time(nullptr));
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm broken{};
  // A time that cannot be converted gives the struct's own defaults, 1 January 1970.
  const std::tm* ok = fixed ? gmtime_r(&t, &broken) : localtime_r(&t, &broken);
  CalendarTime out;
  if (ok == nullptr) return out;
  out.second = broken.tm_sec;
  out.minute = broken.tm_min;
  out.hour = broken.tm_hour;
  out.day = broken.tm_mday;
  // The C library counts months from 0 and years from 1900. A fixed time of 86400 gives day 2,
  // month 1, year 1970, weekday 5 and yearDay 1.
  out.month = broken.tm_mon + 1;
  out.year = broken.tm_year + 1900;
  out.weekday = broken.tm_wday;
  out.yearDay = broken.tm_yday;
  return out;
}

void Srand(unsigned seed) { g_randState = seed; }

int Rand() {
  // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From state 1 the next
  // state is 2745024, and shifting that right by 16 gives 41.
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

bool RandomBytes(void* buffer, size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // getrandom may deliver fewer bytes than asked, so the loop moves on by what came. An
    // interrupted call is repeated; after another error the buffer may be partly filled.
    const ssize_t got = getrandom(out, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

namespace {
std::mutex g_traceLock;
std::string g_tracePath;
std::FILE* g_traceFile = nullptr;
}  // namespace

bool NetTraceEnabled() {
  const char* path = std::getenv("TEEMARK_NET_TRACE");
  return path != nullptr && *path != '\0';
}

void NetTraceWrite(const char* text) {
  const char* path = std::getenv("TEEMARK_NET_TRACE");
  if (path == nullptr || *path == '\0') return;
  // Covers the path, the file and the write together, so lines from different threads do not mix
  // and no thread closes a file another is using.
  std::lock_guard guard(g_traceLock);
  // The file stays open between lines; a test that names another file gets it reopened.
  if (g_traceFile == nullptr || g_tracePath != path) {
    if (g_traceFile) std::fclose(g_traceFile);
    g_tracePath = path;
    g_traceFile = std::fopen(path, "a");
    // The null file makes the next call try to open it again; this line of the trace is dropped.
    if (g_traceFile == nullptr) return;
  }
  std::fputs(text, g_traceFile);
  // Flushed each time so that the text survives an end through _exit, which drops stdio's buffers.
  std::fflush(g_traceFile);
}

// ---- threads and locks --------------------------------------------------------------------

bool StartThread(ThreadProc proc, void* arg) {
  try {
    std::thread(proc, arg).detach();
    // std::thread reports a refusal by throwing, which is turned into false here.
    return true;
  } catch (...) {
    return false;
  }
}

struct Thread {
  std::thread thread;
};

Thread* StartJoinableThread(ThreadProc proc, void* arg) {
  try {
    auto* t = new Thread();
    t->thread = std::thread(proc, arg);
    return t;
  } catch (...) {
    return nullptr;
  }
}

// Frees the handle in every case, so call it once per thread and do not use the pointer
// afterwards. Joining or detaching must come before the delete: destroying a std::thread that is
// still joinable ends the program.
void JoinThread(Thread* thread) {
  if (thread == nullptr) return;
  if (thread->thread.joinable()) {
    // A thread that ends its own work (a tear-down started from inside it) cannot wait for
    // itself: it is let go and ends by itself.
    if (thread->thread.get_id() == std::this_thread::get_id()) {
      thread->thread.detach();
    } else {
      thread->thread.join();
    }
  }
  delete thread;
}

// The opener count is used for named objects and changes under g_namesLock; an unnamed one keeps 0
// and is deleted at its close.
struct Mutex {
  std::recursive_timed_mutex lock;
  bool named = false;
  std::string name;
  int opens = 0;
};

// The flag is the event's real state, guarded by its own lock; the condition variable just wakes
// threads to look at it again.
struct Event {
  std::mutex lock;
  std::condition_variable signal;
  bool set = false;
  bool manualReset = false;
  bool named = false;
  std::string name;
  int opens = 0;
};

namespace {

std::mutex g_namesLock;
// The maps hold pointers, so an object's address stays the same while other names come and go.
std::map<std::string, std::unique_ptr<Mutex>> g_mutexes;
std::map<std::string, std::unique_ptr<Event>> g_events;

}  // namespace

Mutex* OpenMutex(const char* name) {
  if (name == nullptr) return new Mutex();
  std::lock_guard guard(g_namesLock);
  // operator[] makes an empty slot for a new name, which is filled below. A second open of the
  // same name finds it filled and just raises the count to 2.
  auto& slot = g_mutexes[name];
  if (!slot) {
    slot = std::make_unique<Mutex>();
    slot->named = true;
    slot->name = name;
  }
  ++slot->opens;
  return slot.get();
}

void CloseMutex(Mutex* mutex) {
  if (mutex == nullptr) return;
  if (!mutex->named) {
    delete mutex;
    return;
  }
  std::lock_guard guard(g_namesLock);
  // The count and the map change under one lock, so an open of the same name cannot slip between
  // the last close and the removal. The pointer is dead after the last close.
  if (--mutex->opens <= 0) g_mutexes.erase(mutex->name);
}

void LockMutex(Mutex* mutex) {
  if (!IsMainThread()) {
    mutex->lock.lock();
    return;
  }
  // The main thread waits in short slices and keeps the window answering in between.
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer (GCC 12's) does not see the timed lock's clock-lock call, and would then take
  // every later unlock for an unlock of a free mutex: plain tries, with a short sleep between.
  while (!mutex->lock.try_lock()) {
    if (PumpProc pump = g_waitPump.load()) pump();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
#else
  // Trying again every 5 ms lets the pump run while another thread holds the mutex: held for 12
  // ms, it fails twice, pumps twice and succeeds in the third slice, pump time aside. With no pump
  // set it simply keeps waiting.
  while (!mutex->lock.try_lock_for(std::chrono::milliseconds(5))) {
    if (PumpProc pump = g_waitPump.load()) pump();
  }
#endif
}

bool TryLockMutex(Mutex* mutex) { return mutex->lock.try_lock(); }

void UnlockMutex(Mutex* mutex) { mutex->lock.unlock(); }

Event* OpenEvent(const char* name, bool manualReset) {
  if (name == nullptr) {
    Event* event = new Event();
    event->manualReset = manualReset;
    return event;
  }
  std::lock_guard guard(g_namesLock);
  auto& slot = g_events[name];
  // manualReset counts for the first opener alone; a later open of the same name gets the event as
  // it was made.
  if (!slot) {
    slot = std::make_unique<Event>();
    slot->manualReset = manualReset;
    slot->named = true;
    slot->name = name;
  }
  ++slot->opens;
  return slot.get();
}

void CloseEvent(Event* event) {
  if (event == nullptr) return;
  if (!event->named) {
    delete event;
    return;
  }
  std::lock_guard guard(g_namesLock);
  if (--event->opens <= 0) g_events.erase(event->name);
}

void SetEvent(Event* event) {
  {
    // Setting the flag under the lock keeps a waiter from missing it between its test and its
    // sleep.
    std::lock_guard guard(event->lock);
    event->set = true;
  }
  // All waiters wake, but with an automatic event the first to get the lock clears the flag and
  // the others go back to waiting. Two sets before a wait count as one.
  event->signal.notify_all();
}

void ResetEvent(Event* event) {
  std::lock_guard guard(event->lock);
  event->set = false;
}

bool WaitEvent(Event* event, uint32_t milliseconds) {
  std::unique_lock guard(event->lock);
  const auto ready = [event] { return event->set; };
  bool signalled;
  if (milliseconds == 0xFFFFFFFFu) {
    event->signal.wait(guard, ready);
    signalled = true;
  } else {
    // The predicate sorts out wake-ups without a signal, and its last value is returned at the
    // time limit. A limit of 0 just tests the flag.
    signalled = event->signal.wait_for(guard, std::chrono::milliseconds(milliseconds), ready);
  }
  // Still under the lock, so one set releases one waiter. A manual event stays set until
  // ResetEvent.
  if (signalled && !event->manualReset) event->set = false;
  return signalled;
}

void MarkMainThread() { g_mainThread = std::this_thread::get_id(); }

bool IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

void SetWaitPump(PumpProc pump) { g_waitPump.store(pump); }

}  // namespace os
