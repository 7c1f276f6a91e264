// Course media: where a course's data lies, which disc it needs, and the disc prompt.
//
// Course data lives on the program's disc in a folder per course (data folder 7 +
// "course03\"), unless the course was installed on the hard disc. This module opens a course
// from wherever its data is, remembers the disc the current part of the course needs (hole /
// 10 + 1), asks the player to insert the course disc, and keeps the disc drive spinning around
// a swing by reading a course file now and then.
//
// Use: CrsMediaInit and CrsMediaExit at program start and end; CrsOpenCourse to make a course
// current; CrsAskForCourseDisc from the file layer when a course file is found on no drive;
// CrsOpenKeepAwakeFile / CrsKeepDriveAwake / CrsCloseKeepAwakeFile around a swing.
#pragma once

#include <cstddef>

#include "core/types.h"
// The needed disc, the course source and the spin time live below, in the course's data.
#include "course/disc.h"

void CrsMediaInit();
void CrsMediaExit();

// 1 when the course is ready (its folder found, its card read and made current), else 0.
u16 CrsOpenCourse(u32 course, u16 hole);

// The text of the disc prompt: "%s\n  %s %s %1u" with text 348, the course's short name (or
// the default name when no course is current), text 349 and the needed disc.
void CrsFormatDiscMessage(char* out, size_t size);
// The prompt as a message dialogue of mode 4 over the caller's window.
u16 CrsShowDiscMessage(u16 boxStyle, WinHandle window, u16 buttons);
// Asks for the course disc and waits: 1 when the player answers OK (look again), else 0.
u32 CrsAskForCourseDisc();
// Tests answer the disc question themselves; null returns to the player's answer.
using CrsDiscQuestion = u32 (*)(const char* text);
void CrsSetDiscQuestion(CrsDiscQuestion question);

// The media notice: nothing sets it, so it is always absent.
u16 CrsGetMediaNotice(u32* a, u32* b);
void CrsClearMediaNotice();

// ---- keeping the disc drive awake ----------------------------------------------------------

// The spin time itself is the disc's (course/disc.h).
void CrsOpenKeepAwakeFile(const char* name);
void CrsCloseKeepAwakeFile();
// Reads a little of the file when CDSpinTime has passed since the last read (or at once when
// `first` is 1); the data read is thrown away.
void CrsKeepDriveAwake(u32 first);
// The next offset the keep-awake reads start from (for tests).
i32 CrsGetKeepAwakeOffset();
