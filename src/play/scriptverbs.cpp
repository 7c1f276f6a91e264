// The test build's script verbs the game carries out: place, strike and plan (see the header).
#include "play/scriptverbs.h"

#ifdef TEEMARK_TEST_BUILD

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ai/aicore.h"
#include "course/borders.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/utility.h"
#include "course/course.h"
#include "course/landscape.h"
#include "scene/photocache.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "play/gametexts.h"
#include "play/holeplay.h"
#include "play/holestart.h"
#include "play/player.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "window/window.h"
#include "window/winloop.h"
#include "platform/statereset.h"
#include "play/courseplay.h"
#include "net/netcore.h"

namespace {

constexpr WindowID kSwingButton = 204;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kAfterShotPanel = 251;
constexpr WindowID kPreviewPanel = 290;
constexpr WindowMessage kMsgClick = 52;
constexpr LieWord kRestBit = 0x8000;
constexpr f64 kMetre = 65536.0;
constexpr f64 kRadiansPerDegree = 3.14159265358979323846 / 180.0;

enum class Verb { kNone, kPlace, kPlaceFromPin, kStrike, kPlan, kPlanTo, kPlanFromPin };

// The request the hook keeps until the play window carries it out.
struct Request {
  Verb verb = Verb::kNone;
  f64 a = 0, b = 0, c = 0;
  std::string line;
  i32 club = -1;  // strike's club; -1 the one in the player's hand
};
bool IsPlace(Verb v) { return v == Verb::kPlace || v == Verb::kPlaceFromPin; }
// The module's state: one struct, which the tests' one reset makes fresh.
struct ScriptVerbsState {
  Request pending;
  // What the next computer golfer's address carries out ("computer ..."): his ball put down
  // first, then the shot played in place of his own decision.
  Request computerPlace;
  Request computerShot;
  // Set while a verb is carried out: the address it makes pumps messages, and no second verb may
  // start inside it.
  bool running = false;
};
ScriptVerbsState gScriptVerbs;

u16 LieClassOf(LieWord lie) { return static_cast<u16>((lie >> 8) & 0x7F); }

// The line's words after the verb as numbers; false when one is not a number.
bool Numbers(std::istringstream& in, std::vector<f64>* out) {
  for (std::string word; in >> word;) {
    char* end = nullptr;
    const f64 value = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) return false;
    out->push_back(value);
  }
  return true;
}

std::string Lower(std::string word) {
  for (char& ch : word) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  return word;
}

bool Parse(const char* line, Request* r) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  verb = Lower(verb);
  std::string second;
  const std::streampos afterVerb = in.tellg();
  in >> second;
  const bool fromPin = (verb == "place" || verb == "plan") && (second == "pin" || second == "PIN");
  if (!fromPin) {
    in.clear();
    in.seekg(afterVerb);
  }
  std::vector<f64> n;
  if (!Numbers(in, &n)) return false;
  r->line = line;
  if (verb == "place" && fromPin && (n.size() == 1 || n.size() == 2) && n[0] >= 0) {
    *r = {Verb::kPlaceFromPin, n[0], n.size() == 2 ? n[1] : 0.0, 0, line};
    return true;
  }
  if (verb == "place" && !fromPin && n.size() == 2) {
    *r = {Verb::kPlace, n[0], n[1], 0, line};
    return true;
  }
  if (verb == "strike" && (n.size() == 3 || n.size() == 4) && n[0] > 0 && n[0] <= 1.25) {
    if (n.size() == 4 && (n[3] < 0 || n[3] > 18 || n[3] != std::floor(n[3]))) return false;
    *r = {Verb::kStrike, n[0], n[1], n[2], line, n.size() == 4 ? static_cast<i32>(n[3]) : -1};
    return true;
  }
  if (verb == "plan" && fromPin && (n.size() == 1 || n.size() == 2) && n[0] >= 0) {
    *r = {Verb::kPlanFromPin, n[0], n.size() == 2 ? n[1] : 0.0, 0, line};
    return true;
  }
  if (verb == "plan" && !fromPin && n.empty()) {
    *r = {Verb::kPlan, 0, 0, 0, line};
    return true;
  }
  if (verb == "plan" && !fromPin && n.size() == 2) {
    *r = {Verb::kPlanTo, n[0], n[1], 0, line};
    return true;
  }
  return false;
}

// In a network game a machine's verbs play only its own players' turns: the others' shots come
// from their machines.
bool OwnTurn() { return NETIsSessionActive() == 0 || NETIsHost() != 0; }

// A human player stands at his address on the play screen: nothing else is under way.
bool AtAddress() {
  return ScreenGetCurrentID() == kScrPlay && WinWindowIDExists(kScrPlay) != 0 && WinWindowIDExists(kAfterShotPanel) == 0 &&
         WinIsWindowIDVisible(kPreviewPanel) == 0 && WinIsWindowIDVisible(kBallWindow) != 0 &&
         MouGetSwingFlag() == 0 && MouIsPlannedShotWaiting() == 0 && GamIsRevealPending() == 0 && GamIsGameMenuOpen() == 0 &&
         PlrIsComputerDriven() == 0 && PlrIsReplayPlayer() == 0 && OwnTurn();
}

// "computer VERB ...": the verb for the next computer golfer's address; the rest of the line.
const char* ComputerVerb(const char* line) {
  std::istringstream in(line);
  std::string first;
  in >> first;
  if (Lower(first) != "computer") return nullptr;
  const char* rest = std::strstr(line, first.c_str()) + first.size();
  while (*rest == ' ' || *rest == '\t') ++rest;
  return rest;
}

int Hook(const char* line) {
  Request request;
  const char* forComputer = ComputerVerb(line);
  if (!Parse(forComputer != nullptr ? forComputer : line, &request)) {
    std::fprintf(stderr,
                 "script verb \"%s\": expected [computer] place X Z | place pin D [DEG] | strike POWER BEARING CURVE "
                 "[CLUB] | plan [X Z | pin D [DEG]]\n",
                 line);
    return in::kGameVerbRefused;
  }
  request.line = line;
  // Once the hole is over and its card shows, no verb will find an address: the line is
  // skipped at once rather than waited on.
  if (ScreenGetCurrentID() != kScrPlay && WinWindowIDExists(kScrScoreCard) != 0) {
    std::fprintf(stderr, "script verb \"%s\": the hole is over\n", line);
    return in::kGameVerbRefused;
  }
  if (forComputer != nullptr) {
    // Kept for the next computer golfer's address, one place and one shot at a time.
    Request& slot = IsPlace(request.verb) ? gScriptVerbs.computerPlace : gScriptVerbs.computerShot;
    if (ScreenGetCurrentID() != kScrPlay || slot.verb != Verb::kNone) return in::kGameVerbNotNow;
    slot = request;
    return in::kGameVerbDone;
  }
  if (gScriptVerbs.running || gScriptVerbs.pending.verb != Verb::kNone || !AtAddress()) return in::kGameVerbNotNow;
  gScriptVerbs.pending = request;
  WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kScrPlay), kGamMsgScriptVerb, 0, 0);
  return in::kGameVerbDone;
}

// A scripted shot's random draws (both generators: the planner's, the swing's seed and the
// flight's) start from
// the ball's place, not from whatever drew numbers before (the frames a loaded machine shows),
// so that two runs of a script play alike.
u32 SeedOf(const WorldPos& ball) { return (static_cast<u32>(ball.x) * 31u + static_cast<u32>(ball.z)) & 0x7FFFu; }

f64 BearingTo(const WorldPos& from, const WorldPos& to) {
  return AIGroundBearing(static_cast<f64>(to.x) - from.x, static_cast<f64>(to.z) - from.z);
}

// The point `metres` from the pin towards `towards`, the line turned by `degrees`.
WorldPos FromPin(const WorldPos& pin, const WorldPos& towards, f64 metres, f64 degrees) {
  const f64 bearing = BearingTo(pin, towards) + degrees * kRadiansPerDegree;
  return WorldPos{static_cast<Fixed>(pin.x + metres * kMetre * std::sin(bearing)), pin.y,
                  static_cast<Fixed>(pin.z - metres * kMetre * std::cos(bearing))};
}

void Refuse(const Request& r, const char* why) {
  std::fprintf(stderr, "script verb \"%s\": %s\n", r.line.c_str(), why);
  std::fflush(stderr);
}

// The current player's ball put at rest at `at`, as a flight's rest and the continue that
// follows it put it: lie, resting checks (photograph, room to swing), lie indicator, address.
// `record` receives the photograph of the new address. False when refused.
bool Place(const Request& r, WorldPos at, PhotoRequest* record) {
  at.y = SplGetGroundHeight(&at);
  const WorldPos before = [] {
    WorldPos p{};
    BflGetBallPosition(&p);
    return p;
  }();
  const LieWord beforeLie = BflGetLie();
  u16 code = 0;
  LieWord lie = BorderFindSurfaceCode(&at, &code);
  const u16 cls = LieClassOf(lie);
  if (cls == 18 || cls == 21 || (lie & kRestBit) == 0) {
    Refuse(r, "the ball cannot rest there (water or off the course)");
    return false;
  }
  BflSetBallPosition(&at);
  BflSetLie(lie);
  GamCheckRestingPlace(&at, kShotLeave);
  lie = BflGetLie();
  if ((lie & kRestBit) == 0) {
    Refuse(r, "no photograph can show the golfer there");
    BflSetBallPosition(&before);
    BflSetLie(beforeLie);
    return false;
  }
  const u16 me = PlrGetCurrentPlayer();
  if (const ErrorCode error = PlrSetBallPosition(&at); error != kErrNone) ErrFatalError(error);
  PlrSetLie(lie);
  PlrSetPhoto(PlrGetSwingPhoto());
  PlrClearShotState();
  PlrChooseClub();
  GamSetShotAddressMode(kAddressFresh);
  GamSetFreshAddress(1);
  GamReplaceBallView(&at, 0, 1);
  if (const ErrorCode error = GamRefreshShotWindows(); error != kErrNone) ErrFatalError(error);
  if (const ErrorCode error = PlrSetCurrentPlayer(me, 1); error != kErrNone) ErrFatalError(error);
  *record = PhotoRequest{};
  if (const ErrorCode error = CrsLoadBallPhoto(record); error != kErrNone) ErrFatalError(error);
  // The address opens the view and says so ("play: ready"), as every address does.
  if (const ErrorCode error = GamSetUpAddress(1, record); error != kErrNone) ErrFatalError(error);
  std::printf("play: placed hole %u player %u at %.2f %.2f lie %04x topin %.2f club %u\n",
              static_cast<unsigned>(CrsGetCurrentHole()), static_cast<unsigned>(me), at.x / kMetre, at.z / kMetre,
              static_cast<unsigned>(lie), CrsDistanceToPin(&at) / kMetre, static_cast<unsigned>(PlrGetClub()));
  std::fflush(stdout);
  return true;
}

// The places a request names: the ball, the pin, and the current player's tee. "pin D"
// points lie on the line from the pin back to the tee, the line the hole is played along, so
// that a script names the same place wherever the ball happens to lie.
struct Places {
  WorldPos ball, pin, tee;
};
Places CurrentPlaces() {
  Places p;
  PlrGetBallPosition(&p.ball);
  CrsGetPinPos(&p.pin);
  CrsGetTeePos(&p.tee, static_cast<u16>(std::max<i8>(PlrGetPlayerRecord(PlrGetCurrentPlayer()).tee, 0)));
  return p;
}

// A place request carried out for the current player.
bool CarryPlace(const Request& r, PhotoRequest* record) {
  const Places p = CurrentPlaces();
  if (r.verb == Verb::kPlace) {
    return Place(r, WorldPos{static_cast<Fixed>(r.a * kMetre), 0, static_cast<Fixed>(r.b * kMetre)}, record);
  }
  return Place(r, FromPin(p.pin, p.tee, r.a, r.b), record);
}

// Both generators started from the ball's place (see SeedOf).
void SeedFrom(const WorldPos& ball) {
  UtlSeedRandom(SeedOf(ball));
  os::Srand(SeedOf(ball));
}

// A shot request made the ready plan, without a golfer's errors, its synthetic swing in the
// swing's header, and said ("play: strike ..." or "play: plan ..."). The random draws start
// from the ball's place. False when refused.
bool SetUpShot(const Request& r) {
  const Places p = CurrentPlaces();
  SeedFrom(p.ball);
  const char* what = "plan";
  if (r.verb == Verb::kStrike) {
    what = "strike";
    if (r.club >= 0 && r.club != PlrGetClub()) {
      // The club taken from the bag, as the bag's own line hands it over.
      PlrSetClub(static_cast<u8>(r.club));
      if (const ErrorCode error = GamUpdateClubText(); error != kErrNone) ErrFatalError(error);
      GamLoadGolferAnimation(PlrChooseSwing(static_cast<u8>(r.club)));
    }
    if (AIPlanShot(PlrGetClub(), r.a, BearingTo(p.ball, p.pin) + r.b * kRadiansPerDegree, r.c) == 0) {
      Refuse(r, "no shot could be set up");
      return false;
    }
  } else {
    const WorldPos target = r.verb == Verb::kPlanFromPin
                                ? FromPin(p.pin, p.tee, r.a, r.b)
                                : WorldPos{static_cast<Fixed>(r.a * kMetre), 0, static_cast<Fixed>(r.b * kMetre)};
    if (AIPlanShotTo(r.verb == Verb::kPlan ? nullptr : &target) == 0) {
      Refuse(r, "the planner found no shot");
      return false;
    }
  }
  const AIShotPlan& plan = AIGetReadyPlan();
  std::printf("play: %s club %u power %.3f bearing %.4f curve %.3f\n", what, static_cast<unsigned>(plan.club), plan.power,
              plan.bearing, plan.aimError);
  std::fflush(stdout);
  MouGetSwingHeader().seed = static_cast<u16>(SeedOf(p.ball));
  return true;
}

void Carry(const Request& r) {
  if (!AtAddress()) {
    Refuse(r, "the player is no longer at his address");
    return;
  }
  if (IsPlace(r.verb)) {
    SeedFrom(CurrentPlaces().ball);
    PhotoRequest record{};
    CarryPlace(r, &record);
    return;
  }
  if (r.verb == Verb::kNone || !SetUpShot(r)) return;
  // The ready plan played through the swing's replay of its synthetic swing: the swing
  // button's click, as a computer golfer's is pressed, with the replay told to launch the plan.
  MouReplayPlannedShot();
  GamSetFreshAddress(0);
  WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kSwingButton), kMsgClick, 0, 0);
}

}  // namespace

void GamInstallScriptVerbs() { in::SetGameVerbHook(&Hook); }

void GamRunScriptVerb() {
  const Request r = gScriptVerbs.pending;
  if (r.verb == Verb::kNone || gScriptVerbs.running) return;
  gScriptVerbs.running = true;
  Carry(r);
  gScriptVerbs.pending = Request{};
  gScriptVerbs.running = false;
}

bool GamRunComputerScriptVerbs(PhotoRequest* record) {
  if (PlrIsAI() == 0) return false;
  const Request place = gScriptVerbs.computerPlace, shot = gScriptVerbs.computerShot;
  gScriptVerbs.computerPlace = gScriptVerbs.computerShot = Request{};
  if (place.verb != Verb::kNone) CarryPlace(place, record);
  // His swing button presses itself once his address is set up, as for his own decision.
  return shot.verb != Verb::kNone && SetUpShot(shot);
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kScriptVerbsReset(kStateLayerPlay, [] { gScriptVerbs = ScriptVerbsState{}; });

#endif  // TEEMARK_TEST_BUILD
