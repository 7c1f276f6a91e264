// Data management: copying parts of the data from the CD to the hard disc and removing them
// again. Four subjects each have a button on their screen: a course (course select), a golfer's
// swing set (player creation), the lessons (practice) and the general data (no screen places
// it). The set-up file's [Installed] section records what is on the hard disc, and the rest of
// the game asks it (SetupIsCourseInstalled and the others) where to read from.
//
// A subject's files lie in one folder on the CD (data path 7), and for a course and the lessons
// also in a language subfolder; the hard-disc copy takes the same relative path under the
// start folder. Every name is a full path: the current folder is never changed. An install
// copies file by file in chunks and is recorded only when every file arrived; otherwise what
// was copied is removed again. A removal deletes the files (the folders stay) and refuses when
// the CD's copy cannot be reached or is the very same folder, so that it never deletes the only
// copy of the data.
#pragma once

#include <string>

#include "core/types.h"

enum class DmSubject : u8 { kCourse, kSwing, kLessons, kData };

// The folders of a subject as full DOS paths ending in "\"; the language parts are "" for a
// subject without a language subfolder.
struct DmFolders {
  std::string source;
  std::string sourceLanguage;
  std::string destination;
  std::string destinationLanguage;
};
// `item` is the course number or the swing-set code (bit 7 a female golfer).
DmFolders DmGetFolders(DmSubject subject, u32 item);
u16 DmIsInstalled(DmSubject subject, u32 item);

enum class DmResult : u8 {
  kDone,
  kNoDisc,      // the CD's folder is not there
  kNoSpace,     // the hard disc has less free than the files need (nothing copied)
  kCopyFailed,  // a file could not be read or written (what was copied is gone again)
  kRefused,     // removal: the CD's copy is missing or is the hard-disc folder itself
  kRecordFailed,  // the set-up file could not be written
};
// The bytes of every file of the subject's CD folder and language subfolder; 0x7FFFFFFF when a
// size cannot be had.
u32 DmMeasureSubject(DmSubject subject, u32 item);
// The copy and the removal themselves, without questions or messages.
DmResult DmInstallSubject(DmSubject subject, u32 item);
DmResult DmRemoveSubject(DmSubject subject, u32 item);

// The buttons (wid 1013 class 253 at 105, 310 on course select; 709 class 254 at 286, 389 on
// player creation; 1220 class 255 at 57, 435 on practice; 1296 class 256 at 57, 435 on the main
// menu): "Uninstall" (text 395) when the subject is installed, else "Install". A button of the same id is
// destroyed first. 0 or the window system's code.
ErrorCode DmCreateCourseButton(WinHandle screen, u32 course);
ErrorCode DmCreateSwingButton(WinHandle screen, u8 code);
ErrorCode DmCreateLessonsButton(WinHandle screen);
ErrorCode DmCreateDataButton(WinHandle screen);

// Registers the button classes 253 to 256 and the confirmation classes 257 to 264.
void DmRegisterClasses();

// The space the current course's general files need on the hard disc (*needed); 0 when it
// fits in the start folder's drive, else 89.
u16 DmCheckCourseSpace(u32* needed);
// Copies course n's course files ("COURSES\??????nn.*") and, for courses other than 1 and 2,
// its computer golfers' data ("AIDATA\cnn*.*") from the CD into the start folder. 0 when done;
// 89 when the space is too small (nothing copied) or a file could not be copied.
ErrorCode DmCopyCourseFiles(u32 course);

// The procedures of the subject buttons and of the confirmation buttons.
i16 DmSubjectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 DmConfirmButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
