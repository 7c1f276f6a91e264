// The course and hole files of the demo course, written from the course model.
//
// Where the game looks for them (folders of the start folder `start`, which holds teemark.ini;
// its CourseDataPath is start\coursexx\ and its CDPath D:\TEEMARK\ = start/cd/TEEMARK/):
//   start/coursexx/COURSES/COURSE03.INF            the card (the installed course list)
//   start/coursexx/COURSES/CRSLDR03.xxx, CRSDSC03.xxx   course texts, five languages
//   start/cd/TEEMARK/COURSES/COURSE03.INF          the card, read by way of the disc
//   start/course03/GENERAL/HOLEhh.INF              the holes of the installed course
//   start/cd/TEEMARK/course03/GENERAL/HOLEhh.INF   the holes on the disc
//   start/cd/TEEMARK/course03/HOLEhh/              one folder per hole on the disc (the
//                                                  photographs go there; the media check asks
//                                                  for the folder)
// The .INF files are enciphered ("EnCr"), CRLF text, exactly as the course module reads them.
#pragma once

#include <string>

#include "coursemodel.h"

// The plain texts of the two files (before enciphering).
std::string MkCourseFileText(const MkCourseModel& course);
std::string MkHoleFileText(const MkHoleModel& hole);

// The highest ordinary photo number written on each hole file's last line: photographs
// numbered above it are kept for the other views.
inline constexpr int kMkOrdinaryPhotoLimit = 999;

// Writes every file and folder above under `start`. False (with the path on stderr) when one
// cannot be written.
bool MkWriteCourseFiles(const std::string& start, const MkCourseModel& course);
