// The lessons' data: the pictures of the practice screen and the lesson panels (main data
// folder), and the lesson folder itself, installed (LESSONS\) and on the disc
// (cd/TEEMARK/LESSONS\): the step texts English\Player.ENG (a section per script step), the
// comments English\feedback.ENG (a section per feedback row), their speech (espeak-ng when it is
// installed, else tones; coded as the teletype reads speech), the videos of the intro, the hand
// choice and the kind-6 steps (a golfer swinging beside the moving mouse), the video backdrop
// VIDBACK.P24, and on the disc course00\HOLE01\TEEPOS.JPG, the lesson tee as the renderer sees it.
//
// The script names come from the game's own compiled scripts (screens/lessonscripts.h), so a
// step and its text cannot drift apart; the words are written here, by lesson group.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pictures.h"

// The panel pictures by file name (PRACBACK, PANEL, SMALLPAN, TKM_LOGO, POWER, CURVE, LOFT,
// PLAYPAN, FEEDPAN, HISTOGRM, BALL1, BALL2, ARROW and the twelve MOUSE*.TGA).
std::vector<std::pair<std::string, MkImage>> MkDrawLessonPictures();
// Where the practice screen's eight lesson spots are drawn (the hot spots' centres).
std::vector<std::pair<int, int>> MkLessonSpotCentres();

// Every text section the lessons read: step name (or feedback key) and its words.
std::vector<std::pair<std::string, std::string>> MkLessonStepTexts();
std::vector<std::pair<std::string, std::string>> MkFeedbackTexts();
// The text file of sections: "[name] speechfile" then the words, one section after another.
std::string MkLessonTextFile(const std::vector<std::pair<std::string, std::string>>& sections,
                             const std::string& speechPrefix);
// The speech file name of a section's words.
std::string MkLessonSpeechName(const std::string& prefix, const std::string& words);

// Writes the pictures into DATA and the lesson folders. False when a file cannot be written.
bool MkWriteLessonPictures(const std::string& dataFolder);
bool MkWriteLessons(const std::string& startFolder);
