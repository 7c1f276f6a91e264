// Several programs and peers at once, for the network's whole-program tests.
//
// Each program is a `GameRun` of its own (its own start folder, with GOLFLNK.INI and the link
// book, and its own TEEMARK_HOME, so that the single-instance lock of one does not stop the
// other), bound to a loopback address of this test process's own (127.N.M.x, TEEMARK_NET_BIND),
// its broadcasts going to the run's programs alone (TEEMARK_NET_BROADCAST), and driven by its
// input script. Each peer is a program of tests/net/peers in a folder of its
// own. All start together; the run watches every output and makes the cue files: a cue names
// whose output to watch (a program or a peer), the text and how often it must have appeared,
// and the file to make, usually in a program's start folder where its script waits for it with
// "until FILE MS". The run ends when every program has ended, or at the time limit (then the
// programs still running are stopped and their exit codes are -1).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "screenshot.h"
#include "support/loopback.h"
#include "support/process.h"

namespace shots {

class NetRun {
 public:
  struct Program {
    int host = 1;  // the last number of its loopback address
    std::unique_ptr<GameRun> run = std::make_unique<GameRun>();
    std::string script;
    std::map<std::string, std::string> env;
    std::vector<std::string> args{"-wireplay"};
    std::unique_ptr<testsupport::Child> child;
    int exitCode = -1;
    std::string output;
    std::string address() const { return testsupport::LoopbackAddress(host); }
  };
  struct Peer {
    testsupport::TempFolder folder;
    std::string script;
    std::vector<std::string> args;
    std::unique_ptr<testsupport::Child> child;
    std::string output;
  };
  // Whose output a cue watches: program `index` or peer `index`.
  struct Cue {
    bool peer = false;
    size_t index = 0;
    std::string text;
    size_t count = 1;
    std::string file;  // the full path of the file to make
    bool made = false;
  };

  // A program at this process's loopback address `host`, with the game's environment and its
  // script (which starts with "ready").
  Program& AddProgram(int host, const std::string& script,
                      const std::map<std::string, std::string>& env = kGameEnv) {
    programs_.push_back(std::make_unique<Program>());
    Program& p = *programs_.back();
    p.host = host;
    p.script = script;
    p.env = env;
    p.env["TEEMARK_NET_BIND"] = p.address();
    return p;
  }
  // A Python program of tests/net/peers with its arguments.
  Peer& AddPeer(const std::string& script, const std::vector<std::string>& args) {
    peers_.push_back(std::make_unique<Peer>());
    Peer& p = *peers_.back();
    p.script = script;
    p.args = args;
    return p;
  }
  void AddCue(const Cue& cue) { cues_.push_back({cue, ""}); }
  // Program `victim` is sent `signal` once `text` has appeared `count` times in program
  // `watched`'s output (a machine whose player's program is ended from outside). When it was
  // sent is kept under `name` for MadeAt.
  void AddSignal(size_t watched, const std::string& text, size_t count, size_t victim, int signal, const std::string& name) {
    signals_.push_back({watched, text, count, victim, signal, name, false});
  }
  // A cue that counts only what the output holds after the `nth` appearance of `after` (a step
  // after a shot, say).
  void AddCueAfter(const std::string& after, const Cue& cue, size_t nth = 1) { cues_.push_back({cue, after, nth}); }
  // The path of a file in program `index`'s start folder.
  std::string ProgramFile(size_t index, const std::string& name) const { return programs_[index]->run->start / name; }

  // A long road fails fast: once a program has ended with a fault (a non-zero exit or a
  // signal) the others are given `grace` to end by themselves and are then stopped, and when no
  // program has printed anything but the live indicator's frames for `silence` (a game stuck on
  // both machines) all are stopped,
  // instead of each waiting out its script's limits.
  void FailFast(std::chrono::seconds grace, std::chrono::seconds silence) {
    grace_ = grace;
    silence_ = silence;
  }
  // Why the run was cut short ("" when it was not): for the test's message.
  const std::string& cutShort() const { return cutShort_; }

  // When the run made a cue's file (seen within the run's 50 ms polling), or nothing when it
  // never did: a road's timings between machines are taken from these.
  std::optional<std::chrono::steady_clock::time_point> MadeAt(const std::string& file) const {
    const auto found = madeAt_.find(file);
    if (found == madeAt_.end()) return std::nullopt;
    return found->second;
  }

  Program& program(size_t i) { return *programs_[i]; }
  Peer& peer(size_t i) { return *peers_[i]; }

  void Run(std::chrono::seconds limit = std::chrono::seconds(60)) {
    for (auto& p : peers_) {
      std::vector<std::string> args{std::string(TEEMARK_PEERS_DIR) + "/" + p->script};
      args.insert(args.end(), p->args.begin(), p->args.end());
      p->child = std::make_unique<testsupport::Child>(TEEMARK_PYTHON, args, p->folder.path(),
                                                      std::map<std::string, std::string>{});
      ASSERT_TRUE(p->child->started()) << p->script;
    }
    // A broadcast reaches the run's own programs, and no test's beside it.
    std::string everyone;
    for (auto& p : programs_) everyone += (everyone.empty() ? "" : ",") + p->address();
    for (auto& p : programs_) {
      p->env.try_emplace("TEEMARK_NET_BROADCAST", everyone);
      testsupport::WriteFile(p->run->start / "input.txt", "ready\n" + p->script);
      // Each program's start folder is its player's folder too (see GameRun).
      p->env.try_emplace("TEEMARK_HOME", p->run->start.path());
      p->env["TEEMARK_INPUT"] = p->run->start / "input.txt";
      p->env["SDL_VIDEODRIVER"] = "offscreen";
      p->env.try_emplace("SDL_AUDIODRIVER", "dummy");
      p->child = std::make_unique<testsupport::Child>(TEEMARK_BINARY, p->args, p->run->start.path(), p->env);
      ASSERT_TRUE(p->child->started());
    }
    auto end = std::chrono::steady_clock::now() + limit;
    std::vector<size_t> printed(programs_.size(), 0);
    auto lastPrint = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end && AnyProgramRunning()) {
      MakeCues();
      SendSignals();
      const auto now = std::chrono::steady_clock::now();
      for (size_t i = 0; i < programs_.size(); ++i) {
        const size_t size = Telling(programs_[i]->child->Output());
        if (size != printed[i]) lastPrint = now;
        printed[i] = size;
      }
      if (cutShort_.empty() && silence_.count() > 0 && now - lastPrint > silence_) {
        cutShort_ = "no program printed anything for " + std::to_string(silence_.count()) + " s";
        end = now;
      }
      for (size_t i = 0; cutShort_.empty() && grace_.count() > 0 && i < programs_.size(); ++i) {
        if (programs_[i]->child->Running()) continue;
        const int code = programs_[i]->child->Wait(std::chrono::milliseconds(0));
        if (code == 0) continue;
        cutShort_ = "program " + std::to_string(i) + " ended with " + std::to_string(code);
        end = std::min(end, now + grace_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& p : programs_) {
      const auto left = std::max(end - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
      p->exitCode = p->child->Wait(std::chrono::duration_cast<std::chrono::milliseconds>(left));
      p->output = p->child->Output();
      p->run->exitCode = p->exitCode;
      p->run->output = p->output;
      p->child.reset();  // stopped for good when it did not end in time
    }
    for (auto& p : peers_) {
      p->child->Signal(SIGTERM);
      p->child->Wait(std::chrono::seconds(3));
      p->output = p->child->Output();
      p->child.reset();
    }
  }

 private:
  // How much of an output tells of progress: the live indicator's frames come whatever the game
  // does, stuck or not.
  static size_t Telling(const std::string& output) {
    size_t size = 0;
    for (size_t at = 0; at < output.size();) {
      size_t end = output.find('\n', at);
      end = end == std::string::npos ? output.size() : end + 1;
      if (output.compare(at, 8, "LIVEICON") != 0) size += end - at;
      at = end;
    }
    return size;
  }
  bool AnyProgramRunning() {
    for (auto& p : programs_) {
      if (p->child->Running()) return true;
    }
    return false;
  }
  void MakeCues() {
    for (auto& [cue, after, nth] : cues_) {
      if (cue.made) continue;
      const std::string output = cue.peer ? peers_[cue.index]->child->Output() : programs_[cue.index]->child->Output();
      size_t from = 0;
      if (!after.empty()) {
        from = std::string::npos;
        for (size_t seen = 0, at = output.find(after); at != std::string::npos; at = output.find(after, at + 1)) {
          if (++seen == nth) {
            from = at;
            break;
          }
        }
        if (from == std::string::npos) continue;
      }
      size_t seen = 0;
      for (size_t at = output.find(cue.text, from); at != std::string::npos; at = output.find(cue.text, at + 1)) ++seen;
      if (seen >= cue.count) {
        testsupport::WriteFile(cue.file, "");
        cue.made = true;
        madeAt_[cue.file] = std::chrono::steady_clock::now();
      }
    }
  }

  void SendSignals() {
    for (Signalled& s : signals_) {
      if (s.sent) continue;
      const std::string output = programs_[s.watched]->child->Output();
      size_t seen = 0;
      for (size_t at = output.find(s.text); at != std::string::npos; at = output.find(s.text, at + 1)) ++seen;
      if (seen < s.count) continue;
      programs_[s.victim]->child->Signal(s.signal);
      s.sent = true;
      madeAt_[s.name] = std::chrono::steady_clock::now();
    }
  }

  struct Signalled {
    size_t watched = 0;
    std::string text;
    size_t count = 1;
    size_t victim = 0;
    int signal = 0;
    std::string name;
    bool sent = false;
  };
  std::vector<Signalled> signals_;
  std::vector<std::unique_ptr<Program>> programs_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::chrono::seconds grace_{0};
  std::chrono::seconds silence_{0};
  std::string cutShort_;
  std::map<std::string, std::chrono::steady_clock::time_point> madeAt_;
  struct Watched {
    Cue cue;
    std::string after;
    size_t nth = 1;
  };
  std::vector<Watched> cues_;
};

// Both programs' output and network traces printed when the road has failed; with
// TEEMARK_NET_ROAD_SHOTS=DIR every screenshot of both programs is kept there for a person to look
// at (each name taken by the program that wrote it).
struct DumpOnFailure {
  NetRun& run;
  ~DumpOnFailure() {
    if (const char* keep = std::getenv("TEEMARK_NET_ROAD_SHOTS"); keep != nullptr) {
      for (size_t i : {0u, 1u}) {
        for (const auto& entry : std::filesystem::directory_iterator(run.program(i).run->start.path())) {
          if (entry.path().extension() != ".bmp") continue;
          std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(),
                                     std::filesystem::copy_options::overwrite_existing);
        }
      }
    }
    if (!::testing::Test::HasFailure()) return;
    for (size_t i : {0u, 1u}) {
      std::printf("---- program %zu\n%s\n---- its trace\n%s\n", i, run.program(i).output.c_str(),
                  testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
};

// A machine's H word as the NETLOG lines print it.
inline std::string NetHex(unsigned h) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}

// The cues of the net test screen's shared game, whatever the link: program 0 hosts (its H word
// `hostH`), program 1 joins (`joinerH`). Each script waits on the files these cues write.
inline void AddSharedGameCues(NetRun& run, unsigned hostH, unsigned joinerH) {
  // The host: logged on by itself (code 6); its game made (a second logon, into the game).
  run.AddCue({false, 0, " 3990 6 0", 1, run.ProgramFile(0, "loggedon")});
  run.AddCue({false, 0, " 3990 6 0", 1, run.ProgramFile(1, "hostlisted")});
  run.AddCue({false, 0, " 3990 6 0", 2, run.ProgramFile(0, "hostcreated")});
  run.AddCue({false, 0, " 3990 6 0", 2, run.ProgramFile(1, "hostcreated")});
  // The joiner: the host's game listed under the host's name.
  run.AddCue({false, 1, "NETLOG entry 2 4 0 " + NetHex(hostH), 1, run.ProgramFile(1, "gamelisted")});
  run.AddCue({false, 0, "NETLOG entry 1 1 0 " + NetHex(joinerH), 1, run.ProgramFile(0, "joinerlisted")});
  run.AddCue({false, 1, "NETLOG entry 1 1 0 " + NetHex(hostH), 1, run.ProgramFile(1, "members")});
  run.AddCue({false, 0, "NETLOG text Joina Hello from Joina", 1, run.ProgramFile(0, "text")});
  run.AddCue({false, 1, "NETLOG game started joiner", 1, run.ProgramFile(0, "bothstarted")});
  run.AddCue({false, 1, "NETLOG game started joiner", 1, run.ProgramFile(1, "started")});
  run.AddCue({false, 1, "NETLOG shot ", 1, run.ProgramFile(0, "joinershot")});
  run.AddCue({false, 0, "NETLOG game started host", 1, run.ProgramFile(0, "hoststarted")});
  run.AddCue({false, 1, " 3990 33 0", 1, run.ProgramFile(0, "joinerover")});
  run.AddCue({false, 0, " 3990 33 0", 1, run.ProgramFile(0, "hostover")});
  run.AddCue({false, 1, " 3990 33 0", 1, run.ProgramFile(1, "over")});
}

// The GOLFLNK.INI of a machine on the direct TCP/IP link: hosting or joining under `name`, its H
// word `h`, the host's loopback address to connect to.
inline std::string LinkSettings(bool hosting, const std::string& name, unsigned h, const std::string& hostAddress) {
  return "[GLOBAL]\r\nConnectWindows=31\r\nConnectTimeOut=60\r\nHostingGame=" + std::string(hosting ? "YES" : "NO") +
         "\r\nAnnounceOnWeb=NO\r\nConnectedID=" + name + "\r\nADDRESS=0 " + std::to_string(h) +
         " 0 0\r\n[Direct TCP/IP]\r\nENABLED=YES\r\nConnectToMode=2\r\nSpecificAddress=" + hostAddress +
         "\r\nConnectWindows=31\r\nWebAnnounceAddr=localhost\r\n[Lobby server]\r\nENABLED=NO\r\n"
         "SERVERNAME=localhost\r\nSERVERADDR=127.0.0.1\r\nLISTENPORT=" + std::to_string(testsupport::LoopbackGamePort()) +
         "\r\nDEFAULTSERVERUSER=0\r\n";
}

// The cues of two programs meeting from the main menu's Network entry: both shown, the host's
// lobby and room, the joiner's address prompt, the game listed, the joiner's room, his
// validation and his chat line on both; then, from the host's Start, each machine's game screens
// (course, match, select, options), each cue made in both start folders as "host..." or
// "joiner...".
inline void AddMeetingCues(NetRun& run) {
  for (size_t i : {0u, 1u}) run.AddCue({false, i, " 1100\n", 1, run.ProgramFile(i, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(0, "hostlobby")});
  for (size_t i : {0u, 1u}) run.AddCue({false, 0, " 3600\n", 1, run.ProgramFile(i, "hostroom")});
  run.AddCue({false, 1, " 4650\n", 1, run.ProgramFile(1, "prompt")});
  run.AddCue({false, 1, " 1107 2 ", 1, run.ProgramFile(1, "listed")});
  run.AddCue({false, 1, " 3600\n", 1, run.ProgramFile(1, "joinerroom")});
  run.AddCue({false, 0, " 3600 19 ", 1, run.ProgramFile(0, "validated")});
  run.AddCue({false, 0, " 4004 8 75\n", 1, run.ProgramFile(0, "chatline")});
  run.AddCue({false, 1, " 4004 8 25\n", 1, run.ProgramFile(1, "ownline")});
  for (size_t i : {0u, 1u}) {
    const std::string who = i == 0 ? "host" : "joiner";
    for (size_t to : {0u, 1u}) {
      run.AddCue({false, i, " 3600 7 ", 1, run.ProgramFile(to, who + "start")});
      run.AddCue({false, i, " 1000\n", 1, run.ProgramFile(to, who + "course")});
      run.AddCue({false, i, " 800\n", 1, run.ProgramFile(to, who + "match")});
      run.AddCue({false, i, " 500\n", 1, run.ProgramFile(to, who + "select")});
      run.AddCue({false, i, " 900\n", 1, run.ProgramFile(to, who + "options")});
    }
  }
}

// The host's and the joiner's scripts from the main menu to hole 1's tee, with the cues they wait
// on: each machine takes its first saved player into the game, the joiner once the host has gone
// on from player select, so that the host's player tees first.
struct TeeScripts {
  std::string host, joiner;
};
inline TeeScripts SavedPlayersToTee(NetRun& run) {
  TeeScripts t;
  t.host =
      "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nwait 800\n"
      "click 518 155\nwait 400\nclick 380 180\ntext Morning round\nkey Return\nwait 300\n"
      "click 300 232\nuntil hostroom 30000\nwait 500\n"
      "until validated 60000\nwait 600\nuntil chatline 30000\nwait 400\n"
      "moveto 321 180\nwait 100\ndown right\nwait 100\nup right\nwait 300\nclick 444 462\n"
      "until hoststart 30000\nuntil hostcourse 60000\nuntil joinercourse 60000\nwait 1000\nclick 552 403\n"
      "until hostmatch 30000\nuntil joinermatch 30000\nwait 1000\nclick 552 362\n"
      "until hostselect 30000\nuntil joinerselect 30000\nwait 1000\nclick 200 92\nwait 1000\nclick 532 422\n"
      "until hostoptions 30000\nuntil joineroptions 30000\nwait 1000\nclick 563 418\n";
  t.joiner = "click 140 262\nuntil shown 30000\nuntil hostroom 60000\nclick 265 408\nuntil prompt 30000\n"
             "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) t.joiner += "key BackSpace\n";
  t.joiner += "text " + run.program(0).address() +
              "\nkey Return\nclick 294 231\nuntil listed 30000\nwait 800\nclick 323 195\nwait 200\n"
              "until joinerroom 30000\nwait 800\nclick 300 395\ntext Hello host\n"
              "key Return\nuntil ownline 30000\nwait 400\n"
              "until joinerstart 30000\nuntil joinercourse 60000\nuntil joinerselect 60000\nwait 1000\n"
              "click 200 92\nwait 1000\nuntil hostoptions 60000\n"
              "click 532 422\nuntil joineroptions 30000\nuntil hostoptions 30000\nwait 1000\n"
              "click 563 418\n";
  AddMeetingCues(run);
  return t;
}

}  // namespace shots
