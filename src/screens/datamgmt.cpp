/*
 * Installs and removes courses, swing sets, lessons and general data by copying files from the
 * disc's folders to the start folder or deleting them there, and keeps the setup record in step.
 * CreateButton stores the item and whether it needs installing; a click on that button makes
 * DmSubjectButtonProc ask a question, and the dialogue's confirming button, run by
 * DmConfirmButtonProc, reads the stored item and does the work. The window class number alone
 * tells both procedures which subject is meant. DmCopyCourseFiles is a separate road that copies a
 * course's common files and leaves the setup record alone.
 */
#include "screens/datamgmt.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/drives.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/setup.h"
#include "core/textids.h"
#include "course/course.h"
#include "display/font.h"
#include "display/screen.h"
#include "platform/files.h"
#include "platform/statereset.h"
#include "play/gamesound.h"
#include "play/screenids.h"
#include "screens/frontend.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"

namespace {

constexpr u16 kFontButton = kFontFutBcn10;
constexpr u16 kBusyCursor = 8;
// The ceiling of a measured size: DmMeasureSubject returns this for larger sums, so that a 64-bit
// total never wraps in its 32-bit result.
constexpr u32 kUnmeasurable = 0x7FFFFFFF;
constexpr u16 kButtonFlags = 0x1210;

// One row per subject, indexed by the DmSubject value, so the rows must stay in that order.
// installClass and removeClass are the classes given to the confirming button, which is how the
// answer to the question knows what to do.
struct ButtonPlace {
  WindowID wid;
  u16 classId;
  u16 x, y;
  u16 installClass, removeClass;
};
// By subject: course, swing set, lessons, general data.
constexpr ButtonPlace kButtons[] = {
    {1013, 253, 105, 310, 257, 261},
    {709, 254, 286, 389, 258, 262},
    {1220, 255, 57, 435, 259, 263},
    {1296, 256, 57, 435, 260, 264},
};

// What each button offers and for which item, kept from the button's creation for its click
// and for the confirming button after it.
struct SubjectState {
  // 1 while the button offers Install, 0 while it offers Remove; it picks the label, the question
  // and the confirming class.
  u16 needsInstall = 1;
  // A course number or a swing code; 0 for lessons and general data, which have a single item.
  u32 item = 0;
};
// The data management screen's state: one struct, which the tests' one reset makes fresh.
struct DataMgmtState {
  // One slot per subject, not per item: a new button for the same subject overwrites what the
  // former one stood for.
  SubjectState state[4];
};
DataMgmtState gDataMgmt;

// Takes classes 253 to 264. The subject buttons are 253 to 256, the confirming ones 257 to 260 for
// install and 261 to 264 for remove, in the same order of subjects: 254, 258 and 262 all give
// index 1, the swing set.
DmSubject SubjectOfClass(u16 classId) {
  const u16 index = classId >= 257 ? static_cast<u16>((classId - 257) % 4) : static_cast<u16>(classId - 253);
  return static_cast<DmSubject>(index);
}

std::string StartFolder() { return std::string(SetupGetStartFolder()) + "\\"; }

// The subject's folder below either root, ending in a backslash so that file names can be appended
// directly. Course 3 gives course03\GENERAL\.
std::string Relative(DmSubject subject, u32 item) {
  char text[64];
  switch (subject) {
    case DmSubject::kCourse:
      std::snprintf(text, sizeof text, "course%02u\\GENERAL\\", static_cast<unsigned>(item % 100));
      return text;
    case DmSubject::kSwing:
      // Bit 7 of the code picks the letter and the low seven bits are the number: 0x85 gives
      // SWINGS\FPLR0005\.
      std::snprintf(text, sizeof text, "SWINGS\\%cPLR%04u\\", (item & 0x80) != 0 ? 'F' : 'M',
                    static_cast<unsigned>(item & 0x7F));
      return text;
    case DmSubject::kLessons:
      return "LESSONS\\";
    case DmSubject::kData:
      return "DATA\\";
  }
  return "";
}

// An empty result means that the subject has no language folder; DmGetFolders then leaves both
// language paths empty, and the callers test for that.
std::string LanguageFolder(DmSubject subject) {
  if (subject == DmSubject::kCourse) return std::string(SetupGetCourseLangName()) + "\\";
  if (subject == DmSubject::kLessons) return std::string(SetupGetLessonLangName()) + "\\";
  return "";
}

// The files (not folders) of a folder, by name.
std::vector<std::string> FilesOf(const std::string& folder, std::vector<u64>* sizes = nullptr) {
  // The names are gathered in full before the caller copies or deletes, so the folder does not
  // change under a running search.
  std::vector<std::string> names;
  fs::FindData data;
  // A null find gives an empty list, so a folder that cannot be searched counts as holding no
  // files.
  fs::Find* find = fs::FindFirst((folder + "*.*").c_str(), &data);
  for (bool more = find != nullptr; more; more = fs::FindNext(find, &data)) {
    if ((data.attributes & fs::kAttrDirectory) != 0) continue;
    names.emplace_back(data.name.data());
    if (sizes != nullptr) sizes->push_back(data.size);
  }
  if (find != nullptr) fs::FindClose(find);
  return names;
}

// Adds up the folder's own files; folders inside it are not entered, which is why the language
// folder is measured by a call of its own.
u64 FolderBytes(const std::string& folder) {
  std::vector<u64> sizes;
  FilesOf(folder, &sizes);
  u64 sum = 0;
  for (const u64 size : sizes) sum += size;
  return sum;
}

// Copies every file of `from` into `to` (made first); the names copied go into *copied. False
// at the first file that fails.
bool CopyFolder(const std::string& from, const std::string& to, std::vector<std::string>* copied) {
  if (FilMakePath(to.c_str()) != kErrNone) return false;
  for (const std::string& name : FilesOf(from)) {
    const std::string target = to + name;
    if (FilCopyFile((from + name).c_str(), target.c_str()) != kErrNone) return false;
    // Noted after the copy has succeeded, so the list holds finished copies for the caller to take
    // back if a later file fails.
    copied->push_back(target);
  }
  return true;
}

// The folder itself stays, and so does whatever lies in folders below it.
void DeleteFiles(const std::string& folder) {
  for (const std::string& name : FilesOf(folder)) FilRemove((folder + name).c_str());
}

// Writes the new state to the setup record that DmIsInstalled reads. Lessons and general data
// ignore the item.
ErrorCode Record(DmSubject subject, u32 item, bool installed) {
  switch (subject) {
    case DmSubject::kCourse:
      return SetupSetCourseInstalled(item, installed ? 1 : 0);
    case DmSubject::kSwing:
      return installed ? SetupAddSwing(static_cast<u8>(item)) : SetupRemoveSwing(static_cast<u8>(item));
    case DmSubject::kLessons:
      return SetupSetLessonsInstalled(installed ? 1 : 0);
    case DmSubject::kData:
      return SetupSetDataInstalled(installed ? 1 : 0);
  }
  return kErrNone;
}

// The subject's words for the question: "the course Demo Links", "Jack swing set" ...
std::string SubjectText(DmSubject subject) {
  switch (subject) {
    case DmSubject::kCourse: {
      const char* name = CrsGetCourseName(0);
      return std::string(WinGetTextFromID(kTxtSubjectCourse)) + " " + (name != nullptr ? name : "");
    }
    case DmSubject::kSwing: {
      std::string golfer;
      if (WinWindowIDExists(kPcGolferName) != 0) {
        const WinHandle hwnd = WinGetWinHandleFromWindowID(kPcGolferName);
        u32 length = 0;
        // The length counts the closing zero, so 1 means an empty name. "Jack" has length 5: five
        // bytes are filled, the text is cut back to four and a space is added before the subject's
        // words.
        if (WinGetWindowTextLength(hwnd, &length) == kErrNone && length > 1) {
          golfer.assign(length, '\0');
          WinGetWindowText(hwnd, golfer.data());
          golfer.resize(length - 1);
          golfer += " ";
        }
      }
      return golfer + WinGetTextFromID(kTxtSubjectSwingSet);
    }
    case DmSubject::kLessons:
      return WinGetTextFromID(kTxtSubjectLessons);
    case DmSubject::kData:
      return WinGetTextFromID(kTxtSubjectGeneralData);
  }
  return "";
}

// Climbs until the parent is the root or there is none, so the dialogue is opened over the whole
// screen and not inside the button's own parent.
WinHandle ScreenOf(WinHandle hwnd) {
  WinHandle screen = hwnd;
  while (WinGetParent(screen) != 0 && WinGetParent(screen) != kWinRootHandle) {
    screen = WinGetParent(screen);
  }
  return screen;
}

ErrorCode CreateButton(WinHandle screen, DmSubject subject, u32 item) {
  const ButtonPlace& place = kButtons[static_cast<u8>(subject)];
  // The window number is fixed per subject, so the former button must go before its successor is
  // made.
  if (WinWindowIDExists(place.wid) != 0) {
    WinHandle old = WinGetWinHandleFromWindowID(place.wid);
    WinDestroyWindow(&old);
  }
  SubjectState& state = gDataMgmt.state[static_cast<u8>(subject)];
  state.item = item;
  // Taken afresh from the setup record, so making the button again after an install or removal
  // turns its label round.
  state.needsInstall = DmIsInstalled(subject, item) != 0 ? 0 : 1;
  // The caller may be in the middle of building a screen with another font, so the current one is
  // put back even when the button fails.
  const u16 font = ScrGetFont();
  ScrSetFont(kFontButton);
  const ErrorCode error = GscCreateButton(
      screen, {place.wid, place.classId, place.x, place.y, 0, 0, kWsEnabled, 0,
               state.needsInstall != 0 ? kTxtInstall : kTxtRemove, kButtonFlags, 32, 33},
      GscButtonKind::kPush);
  ScrSetFont(font);
  return error;
}

// Tells the player why nothing was done.
void Explain(DmResult result, DmSubject subject) {
  // kDone says nothing, which lets DmConfirmButtonProc call this for any result. A copy that
  // failed, a refused removal and a failed record share one text.
  switch (result) {
    case DmResult::kNoDisc: {
      char text[256];
      const char* name = subject == DmSubject::kCourse ? CrsGetCourseName(0) : WinGetTextFromID(kTxtLessonCourseName);
      std::snprintf(text, sizeof text, "%s\n  %s %s %1u", WinGetTextFromID(kTxtInsertCourseDisc),
                    name != nullptr ? name : "", WinGetTextFromID(kTxtDiscWord), 1u);
      WinMessageBox(text);
      break;
    }
    case DmResult::kNoSpace:
      WinMessageBox(WinGetTextFromID(kTxtNoDiscSpace));
      break;
    case DmResult::kCopyFailed:
    case DmResult::kRefused:
    case DmResult::kRecordFailed:
      WinMessageBox(WinGetTextFromID(kTxtCopyFailed));
      break;
    case DmResult::kDone:
      break;
  }
}

}  // namespace

// Pairs the folder on the disc with its counterpart under the start folder. The disc path is
// joined without a separator, so it must already end in one.
DmFolders DmGetFolders(DmSubject subject, u32 item) {
  const std::string relative = Relative(subject, item);
  const std::string language = LanguageFolder(subject);
  DmFolders folders;
  folders.source = std::string(SetupGetCdPath()) + relative;
  folders.destination = StartFolder() + relative;
  if (!language.empty()) {
    folders.sourceLanguage = folders.source + language;
    folders.destinationLanguage = folders.destination + language;
  }
  return folders;
}

// Asks the setup record and does not look at the files.
u16 DmIsInstalled(DmSubject subject, u32 item) {
  switch (subject) {
    case DmSubject::kCourse: return SetupIsCourseInstalled(item);
    case DmSubject::kSwing: return SetupIsSwingInstalled(static_cast<u8>(item));
    case DmSubject::kLessons: return SetupAreLessonsInstalled();
    case DmSubject::kData: return SetupIsDataInstalled();
  }
  return 0;
}

u32 DmMeasureSubject(DmSubject subject, u32 item) {
  const DmFolders folders = DmGetFolders(subject, item);
  u64 sum = FolderBytes(folders.source);
  if (!folders.sourceLanguage.empty()) sum += FolderBytes(folders.sourceLanguage);
  // A sum of 3000000000 bytes comes back as 2147483647; a missing folder adds 0.
  return sum >= kUnmeasurable ? kUnmeasurable : static_cast<u32>(sum);
}

// The order matters: the disc folder and the free space are checked before anything is written,
// and the record is changed last, so a subject is marked installed after its files have been
// copied.
DmResult DmInstallSubject(DmSubject subject, u32 item) {
  const DmFolders folders = DmGetFolders(subject, item);
  if (!fs::IsFolder(folders.source.c_str())) return DmResult::kNoDisc;
  // Free space is compared, unsigned, with what the files need (the drive keeps a reserve).
  if (DrvGetFreeSpace(static_cast<u8>(SetupGetStartDrive())) < DmMeasureSubject(subject, item)) {
    return DmResult::kNoSpace;
  }
  // Shared by both copies below, so a failure in the language folder also takes back the general
  // files.
  std::vector<std::string> copied;
  bool ok = CopyFolder(folders.source, folders.destination, &copied);
  // A language folder missing from the disc is no failure; the general files are then installed
  // alone.
  if (ok && !folders.sourceLanguage.empty() && fs::IsFolder(folders.sourceLanguage.c_str())) {
    ok = CopyFolder(folders.sourceLanguage, folders.destinationLanguage, &copied);
  }
  if (!ok) {
    // Half a subject on the hard disc would be read as the whole: it goes again.
    for (const std::string& name : copied) FilRemove(name.c_str());
    return DmResult::kCopyFailed;
  }
  return Record(subject, item, true) == kErrNone ? DmResult::kDone : DmResult::kRecordFailed;
}

DmResult DmRemoveSubject(DmSubject subject, u32 item) {
  const DmFolders folders = DmGetFolders(subject, item);
  // The hard-disc copy may be the only one (no disc, or the disc's folder is the same folder
  // under another name): then nothing is deleted.
  if (!fs::IsFolder(folders.source.c_str()) ||
      fs::SameEntry(folders.source.c_str(), folders.destination.c_str())) {
    return DmResult::kRefused;
  }
  // Deletion comes after the check that the disc still holds the subject in a folder of its own,
  // so it can be installed again.
  DeleteFiles(folders.destination);
  if (!folders.destinationLanguage.empty()) DeleteFiles(folders.destinationLanguage);
  return Record(subject, item, false) == kErrNone ? DmResult::kDone : DmResult::kRecordFailed;
}

ErrorCode DmCreateCourseButton(WinHandle screen, u32 course) {
  return CreateButton(screen, DmSubject::kCourse, course);
}
ErrorCode DmCreateSwingButton(WinHandle screen, u8 code) {
  return CreateButton(screen, DmSubject::kSwing, code);
}
ErrorCode DmCreateLessonsButton(WinHandle screen) {
  return CreateButton(screen, DmSubject::kLessons, 0);
}
ErrorCode DmCreateDataButton(WinHandle screen) { return CreateButton(screen, DmSubject::kData, 0); }

// Classes 253 to 256 open the question, 257 to 264 carry out the answer. SubjectOfClass and the
// table of buttons rely on these same numbers.
void DmRegisterClasses() {
  for (u16 classId = 253; classId <= 256; ++classId) {
    WinRegisterClass(classId, 4, DmSubjectButtonProc);
  }
  for (u16 classId = 257; classId <= 264; ++classId) {
    WinRegisterClass(classId, 4, DmConfirmButtonProc);
  }
}

// Measures the current course, or course 3 when none is current, and fills *needed whatever the
// answer. 0 means that it fits; free space exactly equal to the need counts as too little.
u16 DmCheckCourseSpace(u32* needed) {
  const u32 course = CrsGetCurrentCourse() != 0 ? CrsGetCurrentCourse() : 3;
  *needed = DmMeasureSubject(DmSubject::kCourse, course);
  return DrvGetFreeSpace(static_cast<u8>(SetupGetStartDrive())) > *needed ? 0 : kErrWriteFileNamed;
}

// Copies the files that a course keeps in folders shared with other courses, as opposed to its own
// folder, which DmInstallSubject handles.
ErrorCode DmCopyCourseFiles(u32 course) {
  char pattern[32];
  const std::string cd = SetupGetCdPath();
  const std::string start = StartFolder();
  struct Part {
    std::string folder;
    std::string mask;
  };
  std::vector<Part> parts;
  std::snprintf(pattern, sizeof pattern, "??????%02u.*", static_cast<unsigned>(course % 100));
  parts.push_back({"COURSES\\", pattern});
  // Courses 1 and 2 take nothing from AIDATA; course 3 adds the mask c03*.* there.
  if (course != 1 && course != 2) {
    std::snprintf(pattern, sizeof pattern, "c%02u*.*", static_cast<unsigned>(course % 100));
    parts.push_back({"AIDATA\\", pattern});
  }
  // What is to be copied, measured before anything is written.
  std::vector<std::pair<std::string, std::string>> files;
  u64 bytes = 0;
  for (const Part& part : parts) {
    fs::FindData data;
    fs::Find* find = fs::FindFirst((cd + part.folder + part.mask).c_str(), &data);
    for (bool more = find != nullptr; more; more = fs::FindNext(find, &data)) {
      if ((data.attributes & fs::kAttrDirectory) != 0) continue;
      files.emplace_back(cd + part.folder + data.name.data(), start + part.folder + data.name.data());
      bytes += data.size;
    }
    if (find != nullptr) fs::FindClose(find);
  }
  // Courses 1 and 2 are checked against a fixed 200000 bytes, the others against the sum just
  // measured.
  const u64 needed = course == 1 || course == 2 ? 200000 : bytes;
  // This return stands before the cursor and the music are touched, so it has nothing to restore.
  if (DrvGetFreeSpace(static_cast<u8>(SetupGetStartDrive())) < needed) return kErrWriteFileNamed;
  const u16 cursor = ScrGetCursor();
  ScrSetCursor(kBusyCursor);
  GamFadeOutMusic(3);
  std::vector<std::string> copied;
  ErrorCode result = kErrNone;
  for (const Part& part : parts) {
    if (FilMakePath((start + part.folder).c_str()) != kErrNone) result = kErrWriteFileNamed;
  }
  for (const auto& [from, to] : files) {
    // An error from making the folders stops the loop before its first copy, just as a failed copy
    // stops it before the next.
    if (result != kErrNone) break;
    if (FilCopyFile(from.c_str(), to.c_str()) != kErrNone) {
      result = kErrWriteFileNamed;
    } else {
      copied.push_back(to);
    }
  }
  if (result != kErrNone) {
    // Takes back the files already copied, so that part of a course is not left behind.
    for (const std::string& name : copied) FilRemove(name.c_str());
  }
  // Reached after success and failure alike, so the cursor and the music come back either way.
  ScrSetCursor(cursor);
  GamStartMusic(0);
  return result;
}

// ---- the buttons ----------------------------------------------------------------------------------

i16 DmSubjectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The ordinary push button handles the message first, the click included; the question is added
  // on top of that.
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  const u16 classId = WinGetWindowClass(hwnd);
  const DmSubject subject = SubjectOfClass(classId);
  const SubjectState& state = gDataMgmt.state[static_cast<u8>(subject)];
  const ButtonPlace& place = kButtons[static_cast<u8>(subject)];
  char text[512];
  std::snprintf(text, sizeof text, "%s\n%s",
                WinGetTextFromID(state.needsInstall != 0 ? kTxtInstallQuestion : kTxtRemoveQuestion),
                SubjectText(subject).c_str());
  // Nothing is installed or removed here. The dialogue's confirming button gets the class for the
  // action, 257 or 261 for a course, and its click arrives in DmConfirmButtonProc.
  WinCreateMessageDialog(ScreenOf(hwnd), 3, text,
                         state.needsInstall != 0 ? place.installClass : place.removeClass);
  ScrSetCursor(0);
  return 0;
}

i16 DmConfirmButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinDialogButtonProc(hwnd, msg, wParam, lParam);
  // Read before the dialogue is taken down; hwnd is not used after this line, since its window may
  // be gone by then.
  const u16 classId = WinGetWindowClass(hwnd);
  const DmSubject subject = SubjectOfClass(classId);
  // Classes 257 to 260 install and 261 to 264 remove.
  const bool install = classId <= 260;
  const WinHandle screen = WinGetSavedScreen();
  // The screen gets its windows back before the work starts, so the new button and any message
  // appear over the restored screen.
  if (screen != 0) WinRestoreChildWindows(screen);
  WinResetPointerWindow();
  WinRepaintAll();
  // The item comes from the subject's button, as the confirming button carries no more than its
  // class.
  const u32 item = gDataMgmt.state[static_cast<u8>(subject)].item;
  const u16 cursor = ScrGetCursor();
  ScrSetCursor(kBusyCursor);
  if (install) GamFadeOutMusic(3);
  const DmResult result = install ? DmInstallSubject(subject, item) : DmRemoveSubject(subject, item);
  ScrSetCursor(cursor);
  if (install) GamStartMusic(0);
  Explain(result, subject);
  // A failed install leaves the Install button standing as it was. After a removal the button is
  // made again whatever the result, with its label read from the record. The handle is tested once
  // more because messages may have been shown in between.
  if (screen != 0 && WinIsValidHandle(screen) && (!install || result == DmResult::kDone)) {
    if (const ErrorCode error = CreateButton(screen, subject, item); error != kErrNone) {
      ErrFatalError(error);
    }
  }
  WinRepaintAll();
  return 0;
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDataMgmtReset(kStateLayerScreens, [] { gDataMgmt = DataMgmtState{}; });
