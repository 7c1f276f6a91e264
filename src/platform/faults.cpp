/*
 * Turns four fatal signals into a Windows-style fault record for a single filter function,
 * supplies the calls that filter makes from inside the signal handler, and reads process and
 * module lists from /proc. Work that allocates or parses text is done ahead of a fault:
 * PrepareFaultReport fills the code ranges, the probe pipe and the reporter path, and
 * SetReportFolder opens the report folder. The filter's calls then only use those globals. Until
 * the preparation has run, CanReadMemory, IsOwnCode and StartPreparedReporter answer false or 0.
 * The list functions at the end share none of this state and allocate memory, so they must stay
 * out of the filter.
 */
#include "platform/faults.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace os {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = 4;

FaultFilter g_filter = nullptr;
// Parallel to kSignals: entry i holds the action that kSignals[i] had before the install.
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
// The handler runs on this stack, so that a stack overflow can still be reported.
alignas(16) char g_alternateStack[64 * 1024];

// Filled by PrepareFaultReport, read inside the handler.
constexpr int kMaxCodeRanges = 8;
// Each range is half open: the start belongs to it, the end does not.
uintptr_t g_codeStart[kMaxCodeRanges];
uintptr_t g_codeEnd[kMaxCodeRanges];
int g_codeRanges = 0;
int g_probe[2] = {-1, -1};
char g_reporterPath[PATH_MAX] = {};
// The report folder, opened as a path for openat and fchdir, both safe in a signal handler;
// -1 for the current folder. Its name is only read outside the handler.
int g_reportFolderFd = -1;
std::string g_reportFolder;

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  buffer[n] = '\0';
  return buffer;
}

// The executable mappings of the program file itself: its own code, where the frame-pointer
// walk may trust a return address.
void FindCodeRanges() {
  // Starting from zero lets the preparation be repeated without piling up duplicate ranges.
  g_codeRanges = 0;
  const std::string self = ExecutablePath();
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (g_codeRanges < kMaxCodeRanges && std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode >> path;
    // Permissions read like "r-xp", so index 2 is the execute flag. Libraries are executable too,
    // but their path differs from the program's.
    if (permissions.size() < 3 || permissions[2] != 'x' || path != self) continue;
    const size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    g_codeStart[g_codeRanges] = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
    g_codeEnd[g_codeRanges] = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
    ++g_codeRanges;
  }
}

uint32_t CodeOfSignal(int signal, int cause) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
      return kFaultAccessViolation;
    case SIGILL:
      return kFaultIllegalInstruction;
    case SIGFPE:
      // Only SIGFPE needs the cause: FPE_INTDIV becomes C0000094, FPE_INTOVF C0000095, and every
      // other cause is reported as the one floating-point code.
      if (cause == FPE_INTDIV) return kFaultIntegerDivide;
      if (cause == FPE_INTOVF) return kFaultIntegerOverflow;
      return kFaultFloat;
    default:
      return 0;
  }
}

// Copies the registers saved at the moment of the fault, not those of the handler. On other
// processors the context keeps its zero defaults, so Handler then reports address 0.
void ReadContext(void* uc, FaultContext* context, bool* write) {
  *write = false;
#if defined(__x86_64__)
  const ucontext_t* u = static_cast<const ucontext_t*>(uc);
  context->framePointer = static_cast<uintptr_t>(u->uc_mcontext.gregs[REG_RBP]);
  context->instructionPointer = static_cast<uintptr_t>(u->uc_mcontext.gregs[REG_RIP]);
  context->stackPointer = static_cast<uintptr_t>(u->uc_mcontext.gregs[REG_RSP]);
  *write = (u->uc_mcontext.gregs[REG_ERR] & 2) != 0;  // the page-fault error code's write bit
#elif defined(__aarch64__)
  const ucontext_t* u = static_cast<const ucontext_t*>(uc);
  context->framePointer = static_cast<uintptr_t>(u->uc_mcontext.regs[29]);
  context->instructionPointer = static_cast<uintptr_t>(u->uc_mcontext.pc);
  context->stackPointer = static_cast<uintptr_t>(u->uc_mcontext.sp);
#else
  (void)uc;
  (void)context;
#endif
}

void Handler(int signal, siginfo_t* info, void* uc) {
  static volatile sig_atomic_t inside = 0;
  // A different signal raised while the filter runs enters here again; the flag makes it skip the
  // filter and go straight to the default action.
  if (!inside && g_filter != nullptr) {
    inside = 1;
    FaultContext context;
    bool write = false;
    ReadContext(uc, &context, &write);
    FaultRecord record;
    record.code = CodeOfSignal(signal, info ? info->si_code : 0);
    record.address = context.instructionPointer;
    if (record.code == kFaultAccessViolation) {
      record.parameterCount = 2;
      record.parameters[0] = write ? 1 : 0;
      record.parameters[1] = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    }
    // Record and context live on the handler's stack, so the filter must not keep these pointers
    // after it returns.
    const FaultPointers pointers{&record, &context};
    g_filter(&pointers);
  }
  // The filter has answered "go on searching": the system's own handling ends the process.
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof(fallback));
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // The signal is blocked while its own handler runs, so this one stays pending and ends the
  // process once the handler returns.
  raise(signal);
}

}  // namespace

void PrepareFaultReport() {
  FindCodeRanges();
  // The pipe is made once and kept over later calls. O_NONBLOCK matters: without it the draining
  // read in CanReadMemory would wait forever on the empty pipe.
  if (g_probe[0] < 0 && pipe2(g_probe, O_NONBLOCK | O_CLOEXEC) != 0) g_probe[0] = g_probe[1] = -1;
  const std::string self = ExecutablePath();
  const size_t slash = self.rfind('/');
  const std::string reporter =
      (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/teemark-errorreport";
  // The strict comparison leaves room for the terminating zero copied below. For a program at
  // /opt/game/teemark the path is /opt/game/teemark-errorreport; if it cannot be executed, the
  // empty path makes StartPreparedReporter return 0.
  if (reporter.size() < sizeof(g_reporterPath) && access(reporter.c_str(), X_OK) == 0) {
    std::memcpy(g_reporterPath, reporter.c_str(), reporter.size() + 1);
  } else {
    g_reporterPath[0] = '\0';
  }
}

void InstallFaultFilter(FaultFilter filter) {
  PrepareFaultReport();
  g_filter = filter;
  // A second install must stop here: saving the actions again would store Handler itself in
  // g_previous, and RemoveFaultFilter could no longer restore the earlier ones.
  if (g_installed) return;
  stack_t stack;
  std::memset(&stack, 0, sizeof(stack));
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof(g_alternateStack);
  sigaltstack(&stack, nullptr);
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = Handler;
  // SA_SIGINFO selects the three-argument handler; SA_ONSTACK is what makes it use the alternate
  // stack.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
  g_installed = true;
}

void RemoveFaultFilter() {
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = false;
  g_filter = nullptr;
}

bool CanReadMemory(const void* address, size_t bytes) {
  // The limit of 64 matches the sink buffer below; longer areas have to be probed in pieces.
  if (g_probe[1] < 0 || bytes == 0 || bytes > 64) return false;
  // write() reports EFAULT instead of faulting when the bytes cannot be read; the pipe is
  // drained at once so that it never fills.
  const ssize_t written = write(g_probe[1], address, bytes);
  if (written > 0) {
    char sink[64];
    while (read(g_probe[0], sink, sizeof(sink)) > 0) {
    }
  }
  return written == static_cast<ssize_t>(bytes);
}

bool IsOwnCode(uintptr_t address) {
  for (int i = 0; i < g_codeRanges; ++i) {
    if (address >= g_codeStart[i] && address < g_codeEnd[i]) return true;
  }
  return false;
}

int SafeCreateFile(const char* name) {
  return openat(g_reportFolderFd >= 0 ? g_reportFolderFd : AT_FDCWD, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                0644);
}

void SafeWrite(int file, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(file, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    // Any other error drops the rest silently, as the caller gets no result.
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

void SafeClose(int file) {
  if (file >= 0) close(file);
}

int StartPreparedReporter() {
  if (g_reporterPath[0] == '\0') return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves by _exit, so the exit handlers and buffered output inherited from the
    // parent are not run a second time. The parent still gets a process id when the child fails
    // here.
    if (g_reportFolderFd >= 0 && fchdir(g_reportFolderFd) != 0) _exit(127);
    char* argv[] = {g_reporterPath, nullptr};
    execve(g_reporterPath, argv, environ);
    _exit(127);
  }
  return pid > 0 ? static_cast<int>(pid) : 0;
}

void SetReportFolder(const std::string& folder) {
  const int fd = folder.empty() ? -1 : open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int old = g_reportFolderFd;
  // The new descriptor is stored before the old one is closed, so a fault in between never finds a
  // closed one. If opening fails, descriptor and name both fall back to the current folder.
  g_reportFolderFd = fd;
  if (old >= 0) close(old);
  g_reportFolder = fd >= 0 ? folder : std::string();
}

std::string ReportFolder() { return g_reportFolder.empty() ? std::string(".") : g_reportFolder; }

const char* TestCrashName() {
#ifdef TEEMARK_TEST_BUILD
  if (const char* name = std::getenv("TEEMARK_TEST_CRASH")) return name;
#endif
  return "";
}

// ---- process and module lists ----------------------------------------------------------------------

bool ProcessListAvailable() { return access("/proc/self/maps", R_OK) == 0; }

bool ListProcesses(void (*visit)(const char* name, int pid, void* context), void* context) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool any = false;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Accepts only names that are digits throughout: "1234" passes, "self" and "12ab" do not.
    if (end == entry->d_name || *end != '\0') continue;
    std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
    std::string name;
    // A process may end between the folder read and this one; it is skipped. The name passed on
    // lasts only for the visit call.
    if (!std::getline(comm, name)) continue;
    any = true;
    visit(name.c_str(), static_cast<int>(pid), context);
  }
  closedir(proc);
  return any;
}

bool FindModule(int pid, uint32_t moduleId, void* destination, size_t length) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  if (!maps) return false;
  std::string line;
  std::string lastPath;
  uint32_t number = 0;
  uintptr_t base = 0;
  uintptr_t top = 0;
  bool found = false;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode >> path;
    if (path.empty() || path[0] != '/') continue;
    const size_t dash = range.find('-');
    const uintptr_t start = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
    const uintptr_t stop = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
    // Consecutive mappings of one path count as one module. With three lines of /bin/app and then
    // two of /lib/a.so, module 2 starts at the fourth line's start and ends at the fifth line's
    // stop. Breaking before lastPath changes keeps the found module's path.
    if (path != lastPath) {
      if (found) break;  // the module's mappings are all read
      lastPath = path;
      ++number;
      base = start;
      found = number == moduleId;
    }
    top = stop;
  }
  if (!found) return false;
  unsigned char entry[kModuleEntrySize] = {};
  auto put = [&](size_t at, uint64_t value, int bytes) {
    // Lowest byte first, whatever the processor's order: 548 is 0x224 and is stored as 24 02 00
    // 00.
    for (int i = 0; i < bytes; ++i) entry[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  put(0, kModuleEntrySize, 4);
  put(4, moduleId, 4);
  put(8, static_cast<uint32_t>(pid), 4);
  put(12, base, 8);
  put(20, top - base, 8);
  const size_t slash = lastPath.rfind('/');
  const std::string name = lastPath.substr(slash + 1);
  // Copying at most 255 of 256 bytes, and 263 of 264 for the path, leaves a terminating zero from
  // the cleared entry.
  std::memcpy(entry + 28, name.c_str(), std::min<size_t>(name.size(), 255));
  std::memcpy(entry + 284, lastPath.c_str(), std::min<size_t>(lastPath.size(), 263));
  std::memcpy(destination, entry, std::min(length, kModuleEntrySize));
  return true;
}

}  // namespace os
