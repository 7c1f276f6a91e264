// The windows of the front end's screens that the game addresses by id: the play screen's
// controls and panels, the save screen's slots, the player selection's and the player
// creation's. The screens build windows under these ids (screens/playscreen.h, savescreen.h,
// playerselect.h, plrcreate.h include this list); the game, the scene and the animations, floors
// below the screens, show, hide, fill and send to them by the same names without including a
// screen's header, which is why the list lies on the window system's floor.
#pragma once

#include "core/types.h"

// ---- the play screen (screens/playscreen.h) -----------------------------------------------------

enum : WindowID {
  kPsScreen = 200,
  kPsSwingButton = 204,
  kPsOptionsButton = 206,
  kPsWindPanel = 207,
  kPsWindArrow = 209,  // the wind panel's readouts (play/windwindow.h)
  kPsWindUnit = 210,
  kPsWindSpeed = 211,
  kPsHoleNumber = 225,
  kPsClubButton = 212,
  kPsClubName = 213,
  kPsClubBag = 214,
  kPsClubShadow = 215,
  kPsStancePanel = 216,
  kPsPlanView = 218,
  kPsView = 230,
  kPsAltView = 232,  // the alternative view's window (anim/altview.h)
  kPsMenu = 239,
  kPsVideoFrame = 244,
  kPsBallWindow = 246,  // the current player's ball (play/balldraw.h)
  kPsAimMarker = 250,
  kPsAfterShotPanel = 251,
  kPsBackFromPlan = 266,
  kPsLiePicture = 277,
  kPsLieName = 278,
  kPsPreview = 290,
  kPsReplaySymbol = 321,
  kPsShotSettingButton = 325,
  kPsShowStance = 326,
  kPsHideStance = 327,
  kPsStanceOpen = 329,
  kPsStanceClosed = 330,
  kPsLeftFoot = 331,
  kPsRightFoot = 332,
  kPsStanceSlider = 352,
  kPsTeeSlider = 336,
  kPsTeePicture = 337,
  kPsViewToggle = 338,
  kPsChipBar = 350,
  kPsDropBackPanel = 1293,
  kPsGolferWindow = 242,  // the golfer (play/golferwin.h)
  kPsShadowWindow = 152,  // his shadow on the ground (anim/shadow.h)
};

// The windows that belong to the scene itself: the golfer, his shadow, the ball and the aim
// marker stand in the photograph, not over it. A sprite that paints itself alone (the golfer's
// next frame, the waving cloth) is cut by every panel, button and question that stands in front
// of it (WinMaskWindowsInFront), but not by these.
inline constexpr WindowID kPsSceneWindows[] = {kPsGolferWindow, kPsShadowWindow, kPsBallWindow, kPsAimMarker};
inline constexpr u16 kPsSceneWindowCount = sizeof kPsSceneWindows / sizeof kPsSceneWindows[0];

// ---- the screens of a network game -------------------------------------------------------------
// Every machine of a network game shows these together (beside the play screen and the player
// selection above); what the turn owner's player does on them is done on every machine
// (net/forward.h). Their other windows are named in their screens' headers.

inline constexpr WindowID kScdScreen = 400;          // the score card (screens/scorecard.h)
inline constexpr WindowID kScdSaveRoundButton = 408; // saves this machine's round alone
inline constexpr WindowID kGscMatchScreen = 800;     // the match set-up (screens/matchsetup.h)
inline constexpr WindowID kPoScreen = 900;           // the play options (screens/playoptions.h)
inline constexpr WindowID kGscCourseSelect = 1000;   // the course select (screens/courseselect.h)

// Windows of those screens that stay this machine's own under forwarding: the club panel's lines
// (screens/clubpanel.h; the pointer's enter and leave over them), and the network's own screens
// and windows beside the shared ones: the game room (netscreens/gameroom.h) and the chat's icon
// (netscreens/chat.h).
inline constexpr WindowID kCdpFirstLine = 4311;
inline constexpr u16 kCdpBagLines = 14;  // one line for each club of a full bag
inline constexpr WindowID kGrmScreen = 3600;
inline constexpr WindowID kChtIcon = 4033;

// ---- the save screen (screens/savescreen.h) -----------------------------------------------------

enum : WindowID {
  kSaveScreen = 2000,
  kSaveGamesPanel = 2001,
  kSaveTourneyPanel = 2002,
  kSaveBack = 2009,
  kSaveSlotList = 2010,
  kSaveFirstSlot = 2011,
  kSaveKindSwitch = 6010,
};

// ---- the player selection (screens/playerselect.h) ---------------------------------------------

inline constexpr WindowID kSelScreen = 500;
inline constexpr WindowID kSelSelectorHeading = 6070;
inline constexpr WindowID kSelSelector = 6072;
// The named choices of the left list's kind beside it: the people, the computer golfers, the
// recorded rounds.
inline constexpr WindowID kSelKindPeople = 6064;
inline constexpr WindowID kSelKindComputer = 6065;
inline constexpr WindowID kSelKindRounds = 6066;
inline constexpr WindowID kSelComputerPanel = 6074;
inline constexpr WindowID kSelComputerList = 6076;
inline constexpr WindowID kSelGameList = 6078;
inline constexpr WindowID kSelFieldList = 6080;
inline constexpr WindowID kSelFieldFrame = 6082;
inline constexpr WindowID kSelNewComputer = 6090;
inline constexpr WindowID kSelEditComputer = 6092;
inline constexpr WindowID kSelHumanPanel = 519;
inline constexpr WindowID kSelRoundPanel = 520;
inline constexpr WindowID kSelHumanList = 530;
inline constexpr WindowID kSelRoundList = 540;
inline constexpr WindowID kSelNewHuman = 506;
inline constexpr WindowID kSelEditHuman = 512;
inline constexpr WindowID kSelDeleteMode = 514;
inline constexpr WindowID kSelDetailsPanel = 547;
inline constexpr WindowID kSelComputerDetails = 6100;
inline constexpr WindowID kSelAddArrow = 570;
inline constexpr WindowID kSelRemoveArrow = 572;
inline constexpr WindowID kSelGroupSlider = 6061;
inline constexpr WindowID kSelGroupValue = 6060;
inline constexpr WindowID kSelGameHeading = 504;
inline constexpr WindowID kSelNext = 508;
inline constexpr WindowID kSelBack = 510;

// ---- the player creation (screens/plrcreate.h) ----------------------------------------------------

inline constexpr WindowID kPcScreen = 600;
inline constexpr WindowID kPcTitle = 652;
inline constexpr WindowID kPcSubtitle = 654;
inline constexpr WindowID kPcName = 662;
inline constexpr WindowID kPcMale = 668;
inline constexpr WindowID kPcFemale = 672;
inline constexpr WindowID kPcRightHanded = 678;
inline constexpr WindowID kPcLeftHanded = 682;
inline constexpr WindowID kPcGolferName = 684;
inline constexpr WindowID kPcGolferSlider = 685;
// Detail 4: the player keeps the club he chose; the game does not choose one for each lie.
inline constexpr WindowID kPcOwnClubSwitch = 688;
inline constexpr WindowID kPcHandicap = 691;
inline constexpr WindowID kPcColour = 695;
inline constexpr WindowID kPcBackSwingLeft = 700;
inline constexpr WindowID kPcBackSwingRight = 701;
inline constexpr WindowID kPcMouseMarker = 702;
inline constexpr WindowID kPcButtonSwitch = 708;
inline constexpr WindowID kPcTrialButton = 610;
inline constexpr WindowID kPcClubNote = 616;
inline constexpr WindowID kPcClubWarning = 617;
inline constexpr WindowID kPcFirstClub = 621;
inline constexpr WindowID kPcFirstSkill = 710;
inline constexpr WindowID kPcShortGameValue = 717;
inline constexpr WindowID kPcShortGameSlider = 718;
inline constexpr WindowID kPcAccept = 699;
inline constexpr WindowID kPcBack = 698;
inline constexpr WindowID kPcComputerHeading = 6202;
inline constexpr WindowID kPcAttributesLink = 6204;
inline constexpr WindowID kPcAttributesLabel = 6205;
// The frames under the trial button and the bag's note (a person's only).
inline constexpr WindowID kPcTrialFrame = 6206;
inline constexpr WindowID kPcClubNoteFrame = 6207;
// The line under the name while it is typed: the pointer is held in the box until Return.
inline constexpr WindowID kPcNameHint = 6208;

// ---- the chat of network play (netscreens/chat.h) ----------------------------------------------
// The scene keeps its flag from waving under the open chat panel.

inline constexpr WindowID kChtPanel = 4000;   // CHAT.TGA, moved to each game screen
inline constexpr WindowID kChtWindow = 4001;  // hidden while the chat is closed

// ---- the lessons (screens/lesson.h, lessonscreens.h) ---------------------------------------------
// The teletype's channel windows and the video window (anim/) are among these, which is one more
// reason the list lies on this floor.

inline constexpr WindowID kLesPracticeScreen = 1200;
// The practice screen's eight course lessons from the first, the introductory lesson's line, the
// guest line (which opens the chooser) and back.
inline constexpr WindowID kLesFirstCourseLesson = 1201;
inline constexpr WindowID kLesIntroLine = 1209;
inline constexpr WindowID kLesGuestLine = 1210;
inline constexpr WindowID kLesPracticeBack = 1211;
// The name of the lesson spot under the pointer, over the practice map (drawn only).
inline constexpr WindowID kLesSpotName = 1212;
inline constexpr WindowID kLesIntroScreen = 1221;
inline constexpr WindowID kLesLeftHandButton = 1222;   // hand choice 0
inline constexpr WindowID kLesRightHandButton = 1223;  // hand choice 1
inline constexpr WindowID kLesPanel = 1224;            // PANEL.TGA, parent of the step's windows
inline constexpr WindowID kLesTalkText = 1225;         // teletype channel 1
inline constexpr WindowID kLesFeedbackText = 1226;     // teletype channel 2
inline constexpr WindowID kLesStepText = 1227;         // teletype channel 0
inline constexpr WindowID kLesFeedbackPanel = 1228;
inline constexpr WindowID kLesBackSwingPanel = 1229;
inline constexpr WindowID kLesHistogram = 1230;
inline constexpr WindowID kLesBackSwingBall = 1231;
inline constexpr WindowID kLesDownSwingBall = 1232;
inline constexpr WindowID kLesBackSwingMarker = 1233;
inline constexpr WindowID kLesDownSwingMarker = 1234;
inline constexpr WindowID kLesVideo = 1235;            // the video and script window
inline constexpr WindowID kLesIntroTitle = 1236;
inline constexpr WindowID kLesSmallPanel = 1237;       // SMALLPAN.TGA, under the hand choice and the talk
inline constexpr WindowID kLesTopicPicture = 1238;
inline constexpr WindowID kLesLeaveIntro = 1239;
// The mouse pictures of the back swing and of the down swing, three of each hand: plain, B, D.
inline constexpr WindowID kLesBackMouse[6] = {1240, 1241, 1242, 1245, 1246, 1247};
inline constexpr WindowID kLesDownMouse[6] = {1250, 1251, 1252, 1255, 1256, 1257};
// The header over the play screen during a lesson.
inline constexpr WindowID kLesHeaderPanel = 1260;
inline constexpr WindowID kLesHeaderValue = 1261;
inline constexpr WindowID kLesHeaderDistance = 1262;
inline constexpr WindowID kLesHeaderHoleNumber = 1263;
inline constexpr WindowID kLesHeaderName = 1264;
inline constexpr WindowID kLesHeaderKind = 1265;
inline constexpr WindowID kLesHeaderLevel = 1266;
inline constexpr WindowID kLesHeaderPlayer = 1267;
// The guest chooser: six lines from the first, and its slider.
inline constexpr WindowID kLesFirstChooserLine = 1268;
inline constexpr WindowID kLesChooserSlider = 1276;
inline constexpr WindowID kLesPracticeTitle = 1277;
inline constexpr WindowID kLesScriptPanel = 1278;
inline constexpr WindowID kLesIntroText = 1279;        // teletype channel 4
// The step buttons.
inline constexpr WindowID kLesNextStep = 1280;
inline constexpr WindowID kLesChapterBack = 1281;
inline constexpr WindowID kLesTwoChaptersBack = 1282;
inline constexpr WindowID kLesEndButton = 1283;
inline constexpr WindowID kLesSwingNow = 1284;
inline constexpr WindowID kLesSkipChapter = 1285;
inline constexpr WindowID kLesIntroTwoChaptersBack = 1286;  // the introductory script's own
// The three practice levels, from the first.
inline constexpr WindowID kLesFirstLevelButton = 1287;
// The first swing's hint under the play screen's lesson panel. Not 1290, the drop panel's
// forward arrow on the same screen: the practice hole's header, made again at every start,
// destroyed the arrow under the hint's id and the drop's show and hide then reached the hint.
inline constexpr WindowID kLesSwingHint = 1297;
