// The lines of the language text file that the program names.
//
// GOLFTXT.<language> holds one text a line, and TextID n is line n counted from 0. Windows,
// message dialogues and formats ask for their texts by these numbers (WinGetTextFromID,
// WinSetWindowText and the button setters), so a line's number is its contract: a line may be
// reworded, never moved. Ids that nothing names stay empty lines. The demo data generator writes
// the English wording for every id here (tools/mkdata/langtext.cpp).
//
// Lines that serve as printf formats say so below; every other line holds no '%' at all, because
// callers hand those to "%s" or join them with numbers and names themselves.
#pragma once

#include "core/types.h"

// X(name, line): one entry per single line that the program names, in the order of the lines.
#define TEEMARK_TEXT_IDS(X) \
  X(kTxtDlgYes, 0) /* message dialogue buttons: modes 1 and 2 left */ \
  X(kTxtDlgNo, 1) /* modes 1 and 2 right */ \
  X(kTxtDlgOk, 4) /* mode 3 and 6 left, mode 4 single; also the after-shot continue */ \
  X(kTxtDlgCancel, 5) /* mode 6 right, mode 8 single */ \
  X(kTxtDlgClose, 6) /* mode 3 right, mode 7 single */ \
  X(kTxtCreateCancel, 7) \
  X(kTxtOptionsButtonText, 12) \
  X(kTxtMenuSystemOptions, 16) \
  X(kTxtQuitRound, 17) \
  X(kTxtSaveShot, 18) \
  X(kTxtRetake, 19) \
  X(kTxtMulligan, 20) \
  X(kTxtPickUp, 22) \
  X(kTxtBackFromPlan, 23) \
  X(kTxtStoredPlayersHeading, 25) \
  X(kTxtGamePlayersHeading, 26) \
  X(kTxtNewButton, 27) \
  X(kTxtPlaysRightHanded, 28) \
  X(kTxtPlaysLeftHanded, 29) \
  X(kTxtSwingHeading, 30) \
  X(kTxtLeftButtonSwings, 32) \
  X(kTxtLevelBeginner, 34) \
  X(kTxtLevelAmateur, 35) \
  X(kTxtLevelProfessional, 36) \
  X(kTxtGenderFemale, 37) \
  X(kTxtGenderMale, 38) \
  X(kTxtAccept, 39) \
  X(kTxtLoadTournament, 40) \
  X(kTxtShotInfoResult, 41) \
  X(kTxtTeeLabel, 51) \
  X(kTxtGameOptionsHeading, 62) \
  X(kTxtSysOptPlanView, 63) \
  X(kTxtSysOptSwingBar, 64) \
  X(kTxtSysOptPlayerPanel, 65) \
  X(kTxtSysOptClubPanel, 66) \
  X(kTxtSysOptWindPanel, 67) \
  X(kTxtSysOptShadows, 68) \
  X(kTxtSysOptSky, 69) \
  X(kTxtSysOptHolePreview, 70) \
  X(kTxtUnitsLabel, 71) \
  X(kTxtUnitsMetric, 72) \
  X(kTxtUnitsImperial, 73) \
  X(kTxtMouseHeading, 74) \
  X(kTxtMouseHandLabel, 75) \
  X(kTxtMouseRightHanded, 76) \
  X(kTxtMouseLeftHanded, 77) \
  X(kTxtCalibrateMouse, 78) \
  X(kTxtSoundTab, 79) \
  X(kTxtSoundColumnSound, 80) \
  X(kTxtSoundColumnOn, 81) \
  X(kTxtSoundColumnVolume, 82) \
  X(kTxtSoundColumnTest, 83) \
  X(kTxtSoundTest, 84) \
  X(kTxtSoundRowSound, 85) \
  X(kTxtSoundRowEffects, 86) \
  X(kTxtSoundRowAmbient, 87) \
  X(kTxtSoundRowMusic, 88) \
  X(kTxtSoundRowCommentary, 89) \
  X(kTxtCommentaryLevelLabel, 90) \
  X(kTxtCommentaryLevelLow, 91) \
  X(kTxtCommentaryLevelHigh, 92) \
  X(kTxtStreamRateLabel, 93) \
  X(kTxtStreamRateLow, 94) \
  X(kTxtStreamRateHigh, 95) \
  X(kTxtHolesAll18, 96) \
  X(kTxtHolesFront9, 97) \
  X(kTxtHolesBack9, 98) \
  X(kTxtHolesChosen, 99) \
  X(kTxtFormatStrokePlay, 100) \
  X(kTxtFormatMatchPlay, 101) \
  X(kTxtFormatStableford, 102) \
  X(kTxtTournamentFormatLabel, 103) \
  X(kTxtTeeWomen, 104) \
  X(kTxtTeeMen, 105) \
  X(kTxtTeeMiddle, 106) \
  X(kTxtTeeChampionship, 107) \
  X(kTxtTeeSpecial, 108) \
  X(kTxtMulligansLabel, 110) \
  X(kTxtGimmesLabel, 112) \
  X(kTxtQuickStartLabel, 113) \
  X(kTxtMainQuickStart, 114) \
  X(kTxtMainPractice, 115) \
  X(kTxtMainSingleRound, 116) \
  X(kTxtMainNetwork, 117) \
  X(kTxtMainOptions, 118) \
  X(kTxtMainHallOfFame, 119) \
  X(kTxtMainLoad, 120) \
  X(kTxtWindSkillHeading, 125) \
  X(kTxtWindUnitMph, 126) \
  X(kTxtWindUnitKmh, 127) \
  X(kTxtWindLow, 128) \
  X(kTxtWindHigh, 129) \
  X(kTxtGustsLow, 130) \
  X(kTxtGustsHigh, 131) \
  X(kTxtComputerSkillLow, 132) \
  X(kTxtComputerSkillHigh, 133) \
  X(kTxtClubsHeading, 134) \
  X(kTxtClubChoiceNote, 135) \
  X(kTxtClubShort0, 136) \
  X(kTxtClubShort1, 137) \
  X(kTxtClubShort2, 138) \
  X(kTxtClubShort3, 139) \
  X(kTxtClubShort4, 140) \
  X(kTxtClubShort5, 141) \
  X(kTxtClubShort6, 142) \
  X(kTxtClubShort7, 143) \
  X(kTxtClubShort8, 144) \
  X(kTxtClubShort9, 145) \
  X(kTxtClubShort10, 146) \
  X(kTxtClubShort11, 147) \
  X(kTxtClubShort12, 148) \
  X(kTxtClubShort13, 149) \
  X(kTxtClubShort14, 150) \
  X(kTxtClubShort15, 151) \
  X(kTxtClubShort16, 152) \
  X(kTxtClubShort17, 153) \
  X(kTxtClubShort18, 154) \
  X(kTxtPutterName, 155) \
  X(kTxtClubLimitWarning, 156) \
  X(kTxtHolesHeading, 157) \
  X(kTxtFormatHeading, 158) \
  X(kTxtEditButton, 159) \
  X(kTxtDeleteButton, 160) \
  X(kTxtDeletePlayerQuestion, 161) \
  X(kTxtCreateGame, 163) \
  X(kTxtPlayerSwitch166, 166) \
  X(kTxtParLabel, 168) \
  X(kTxtStrokeLabel, 169) \
  X(kTxtShotLengthLabel, 170) \
  X(kTxtLevelPar, 171) \
  X(kTxtOptionsButtonMark, 172) \
  X(kTxtRowLabelScore, 176) \
  X(kTxtRowLabelNet, 177) \
  X(kTxtRowLabelPoints, 178) \
  X(kTxtStrokes, 180) \
  X(kTxtOneStroke, 181) \
  X(kTxtToPinLabel, 182) \
  X(kTxtPlayAgain, 183) \
  X(kTxtDropBall, 184) \
  X(kTxtLessonHeader, 185) \
  X(kTxtNext, 186) \
  X(kTxtBack, 187) \
  X(kTxtQuitGame, 188) \
  X(kTxtSwing, 189) \
  X(kTxtCourseSelectTitle, 190) \
  X(kTxtCourseRatingLabel, 192) \
  X(kTxtCourseLengthLabel, 193) \
  X(kTxtCourseListHeading, 194) \
  X(kTxtSavedRoundsHeading, 196) \
  X(kTxtMatchSetupTitle, 199) \
  X(kTxtHoleCountHeading, 201) \
  X(kTxtRandomOrder, 202) \
  X(kTxtRandomHoles, 203) \
  X(kTxtNoPlayersReady, 204) \
  X(kTxtStart, 205) \
  X(kTxtSave, 206) \
  X(kTxtHandicapStrokesLabel, 207) \
  X(kTxtTeesHeading, 208) \
  X(kTxtNameLabel, 210) \
  X(kTxtGenderLabel, 211) \
  X(kTxtPlaysLabel, 212) \
  X(kTxtGolferLabel, 213) \
  X(kTxtHandicapLabel, 215) \
  X(kTxtSkillLevelLabel, 216) \
  X(kTxtColourLabel, 217) \
  X(kTxtSwingPowerLabel, 218) \
  X(kTxtGameTab, 219) \
  X(kTxtMenuPlanView, 220) \
  X(kTxtMenuDistanceLabel, 241) \
  X(kTxtMenuPinPhotos, 248) \
  X(kTxtChipBarLabel, 250) \
  X(kTxtLessonLevel0, 254) \
  X(kTxtLessonLevel1, 255) \
  X(kTxtLessonLevel2, 256) \
  X(kTxtLessonLevel3, 257) \
  X(kTxtLessonLevel4, 258) \
  X(kTxtLessonLevel5, 259) \
  X(kTxtLessonLevel6, 260) \
  X(kTxtLessonLevel7, 261) \
  X(kTxtLessonLevel8, 262) \
  X(kTxtLessonLevel9, 263) \
  X(kTxtPracticeHeader, 264) \
  X(kTxtYards, 266) \
  X(kTxtBlankCaption, 267) /* a blank caption for the arrow and replay buttons, whose pictures say it all */ \
  X(kTxtIntroLesson, 268) \
  X(kTxtMenuPreview, 269) \
  X(kTxtLessonChoosePlayer, 270) \
  X(kTxtMatchResultWon, 273) \
  X(kTxtMatchResultHalved, 274) \
  X(kTxtMatchResultLost, 275) \
  X(kTxtMenuConcede, 276) \
  X(kTxtCalibrateTitle, 277) \
  X(kTxtCalibrateIntro1, 278) \
  X(kTxtCalibrateIntro2, 279) \
  X(kTxtCalibrateIntro3, 280) \
  X(kTxtCalibrateStep1, 281) \
  X(kTxtCalibrateStep2, 282) \
  X(kTxtCalibrateStep3, 283) \
  X(kTxtCalibrateStep4, 284) \
  X(kTxtCalibrateRangeOk, 285) \
  X(kTxtCalibrateConfirm1, 286) \
  X(kTxtCalibrateConfirm2, 287) \
  X(kTxtCalibrateDone, 288) \
  X(kTxtPracticeLevel1, 289) \
  X(kTxtPracticeLevel2, 290) \
  X(kTxtPracticeLevel3, 291) \
  X(kTxtTrialSwing, 292) \
  X(kTxtHallTextPage, 293) \
  X(kTxtHallStatsButton, 295) \
  X(kTxtHallTitle, 296) \
  X(kTxtPlayers, 297) \
  X(kTxtHallShotsPage, 298) \
  X(kTxtDirectPlayNote1, 301) \
  X(kTxtDirectPlayNote3, 303) \
  X(kTxtDirectPlayNote4, 304) \
  X(kTxtSaveGamesTitle, 319) \
  X(kTxtSaveGamesSubtitle, 320) \
  X(kTxtStatRoundsPlayed, 323) \
  X(kTxtStatHolesPlayed, 324) \
  X(kTxtStatShotsPlayed, 325) \
  X(kTxtStatLongestDrive, 328) \
  X(kTxtStatLongestPutt, 329) \
  X(kTxtStatLongestShot, 330) \
  X(kTxtStatHolesInOne, 331) \
  X(kTxtStatEagles, 332) \
  X(kTxtStatBirdies, 333) \
  X(kTxtStatAverageScore, 334) \
  X(kTxtStatAveragePar3, 335) \
  X(kTxtStatAveragePar4, 336) \
  X(kTxtStatAveragePar5, 337) \
  X(kTxtHoleLabel, 339) \
  X(kTxtDateLabel, 340) \
  X(kTxtClubLabel, 341) \
  X(kTxtLieLabel, 342) \
  X(kTxtWindLabel, 343) \
  X(kTxtShotDistanceLabel, 344) \
  X(kTxtStartDistanceLabel, 345) \
  X(kTxtEndDistanceLabel, 346) \
  X(kTxtCourseLabel, 347) \
  X(kTxtInsertCourseDisc, 348) /* "%s\n  %s %s %1u": this, the course's short name, kTxtDiscWord, the disc */ \
  X(kTxtDiscWord, 349) \
  X(kTxtQuitQuestion, 350) /* shown through "%s"; also heads the sound and commentary restart notes */ \
  X(kTxtConnectionTitle, 351) \
  X(kTxtConnectionSubtitle, 352) \
  X(kTxtNetworkSetup, 353) \
  X(kTxtConnect, 354) \
  X(kTxtDefaultLinkDescription, 356) \
  X(kTxtGameRoomMembers, 357) \
  X(kTxtUsersHeading, 359) \
  X(kTxtPlayerCountLabel, 360) \
  X(kTxtGameNameLabel, 361) \
  X(kTxtMenuChat, 362) \
  X(kTxtChooseLink, 363) \
  X(kTxtQuickStartResetQuestion, 382) \
  X(kTxtQuickStartResetIntro, 383) \
  X(kTxtSlopeLabel, 384) \
  X(kTxtPlayForHandicap, 385) \
  X(kTxtRecordRoundsSuffix, 386) \
  X(kTxtPlayerLabel, 387) \
  X(kTxtCourseNameLabel, 388) \
  X(kTxtHandicapIndexWord, 389) /* handicap panel: "%s %s %5.1f" of the name, this and the index */ \
  X(kTxtHandicapLevelWord, 390) \
  X(kTxtHandicapQuestion, 391) \
  X(kTxtReplayPlayerNote, 392) \
  X(kTxtInstall, 394) \
  X(kTxtRemove, 395) \
  X(kTxtHolesPlayedLabel, 396) \
  X(kTxtNextHoleLabel, 397) \
  X(kTxtGameFormatLabel, 398) \
  X(kTxtEmptySlot, 399) \
  X(kTxtYardsUnit, 400) /* the yards unit word of distances */ \
  X(kTxtRoundSaved, 401) \
  X(kTxtRemoveQuestion, 402) \
  X(kTxtInstallQuestion, 403) \
  X(kTxtSubjectLessons, 404) \
  X(kTxtSubjectSwingSet, 405) \
  X(kTxtSubjectCourse, 406) \
  X(kTxtNoDiscSpace, 407) \
  X(kTxtSoundRestartNote, 408) \
  X(kTxtCommentaryRestartNote, 409) \
  X(kTxtMatchStrokesReceive, 413) /* "%s\n     %d %s\n" of this, the strokes and kTxtOneStroke or kTxtStrokes */ \
  X(kTxtMatchStrokesGive, 414) \
  X(kTxtSaveRoundQuestion, 417) \
  X(kTxtWinsWord, 418) /* "%s %s" of a name and this */ \
  X(kTxtMatchHalved, 419) \
  X(kTxtMatchAllSquare, 420) \
  X(kTxtAndWord, 421) /* match result: "%s %s\n %u %s %u" of name, kTxtWinsWord, margin, this, holes left */ \
  X(kTxtBestRoundLabel, 423) \
  X(kTxtUpWord, 424) \
  X(kTxtHolesUp, 426) /* "%2d %s" of the holes and this */ \
  X(kTxtHolesDown, 427) \
  X(kTxtAllSquare, 428) \
  X(kTxtPlayOptionsTitle, 432) \
  X(kTxtPlayerCreateSubtitle, 433) \
  X(kTxtCourseSelectSubtitle, 434) \
  X(kTxtPlayerSelectSubtitle, 435) \
  X(kTxtPlayerSelectTitle, 436) \
  X(kTxtNewPlayerTitle, 437) \
  X(kTxtEditPlayerTitle, 438) \
  X(kTxtMatchSetupSubtitle, 439) \
  X(kTxtSystemOptionsSubtitle, 440) \
  X(kTxtPlayOptionsSubtitle, 441) \
  X(kTxtSystemOptionsTitle, 442) \
  X(kTxtHallCreditsButton, 443) \
  X(kTxtHallShotsButton, 444) \
  X(kTxtBestRound18, 445) \
  X(kTxtBestRound9, 446) \
  X(kTxtNewPlayerSubtitle, 447) \
  X(kTxtSavedShotWord, 448) \
  X(kTxtQuitRoundQuestion, 449) \
  X(kTxtNewHumanName, 450) /* "%s %-u" of this and the player file number */ \
  X(kTxtSysOptDivots, 452) \
  X(kTxtSysOptHotSpots, 453) \
  X(kTxtRoundsWord, 454) \
  X(kTxtLastRoundsLabel, 477) \
  X(kTxtSubjectGeneralData, 478) \
  X(kTxtNoLinkName, 479) \
  X(kTxtCreateGameTitle, 480) \
  X(kTxtNetOk, 481) \
  X(kTxtNetCancel, 482) \
  X(kTxtDefaultPort, 483) /* shown for the port when it is the standard 2914 */ \
  X(kTxtConnecting, 484) \
  X(kTxtLobbyServerLinkName, 485) /* also the GOLFLNK.INI section of the lobby-server link */ \
  X(kTxtDefaultServerLabel, 486) \
  X(kTxtEntryNameHeading, 487) \
  X(kTxtEntryUserHeading, 488) \
  X(kTxtPasswordLabel, 489) \
  X(kTxtEditEntryTitle, 493) \
  X(kTxtNewEntryTitle, 494) \
  X(kTxtEntryFixed, 495) \
  X(kTxtDeleteEntryQuestion, 496) \
  X(kTxtDirectLinkName, 497) /* also the GOLFLNK.INI section of the direct link */ \
  X(kTxtEntryNameLabel, 498) \
  X(kTxtEntryHostLabel, 499) \
  X(kTxtEntryAddressLabel, 500) \
  X(kTxtEntryPortLabel, 503) \
  X(kTxtDirectPlayNameHeading, 508) \
  X(kTxtDirectPlayUserHeading, 509) \
  X(kTxtDefaultDirectPlayEntry, 511) \
  X(kTxtContactingServer, 516) \
  X(kTxtChatToLabel, 517) \
  X(kTxtChatChosenInGame, 518) /* beside radio 3116: on, a line goes only to the game's players chosen */ \
  X(kTxtChatChosenOnline, 519) /* beside radio 3112: on, a line goes only to the players online chosen */ \
  X(kTxtChatGameRoom, 520) \
  X(kTxtChatLobby, 521) \
  X(kTxtUnusedLinkName, 523) /* a third link name that stands in the driver's table and is never read */ \
  X(kTxtLobbiesHeading, 524) \
  X(kTxtNoLobbies, 525) \
  X(kTxtLobbyHeading, 526) \
  X(kTxtLobbyWaiting, 527) \
  X(kTxtGamesHeading, 528) \
  X(kTxtNoGames, 529) \
  X(kTxtRoomOptionInvite, 531) \
  X(kTxtRoomOptionRemove, 532) \
  X(kTxtRoomOptionChoose, 533) \
  X(kTxtUnknownName, 534) \
  X(kTxtConnectRefused, 535) \
  X(kTxtConnectFailed, 536) \
  X(kTxtConnectTimedOut, 537) \
  X(kTxtOnePlayerReady, 538) \
  X(kTxtNotAllReady, 539) \
  X(kTxtTooManyReady, 540) \
  X(kTxtJoiningGame, 541) \
  X(kTxtGameStarting, 542) \
  X(kTxtNoLinkQuestion, 543) \
  X(kTxtChoiceBroadcast, 544) \
  X(kTxtChoiceAddress, 545) \
  X(kTxtTcpLinkDescription, 546) \
  X(kTxtAnnounceOnWeb, 548) \
  X(kTxtLinkNotUsable, 550) \
  X(kTxtMemberNotConnected, 551) \
  X(kTxtHostLeaveQuestion, 552) \
  X(kTxtEntryNotEditable, 553) \
  X(kTxtLobbyTitle, 555) \
  X(kTxtLobbySubtitle, 556) \
  X(kTxtGameRoomTitle, 557) \
  X(kTxtGameRoomSubtitle, 558) \
  X(kTxtNetSetupTitle, 559) \
  X(kTxtNetSetupSubtitle, 560) \
  X(kTxtHostGame, 561) \
  X(kTxtJoinGame, 562) \
  X(kTxtNetworkNameLabel, 563) \
  X(kTxtChoiceLinkBook, 564) \
  X(kTxtConnectToHeading, 565) \
  X(kTxtNoDefaultEntry, 566) \
  X(kTxtWaitForPlayers, 567) /* shown through "%s" */ \
  X(kTxtWaitForHost, 568) \
  X(kTxtHostAddressLabel, 569) \
  X(kTxtLinkLabel, 570) \
  X(kTxtNetAddRefused, 571) \
  X(kTxtVersionWord, 572) \
  X(kTxtConnectDone, 573) \
  X(kTxtPlayerLeft, 575) /* a machine of the game was lost */ \
  X(kTxtPortTaken, 576) /* a host's listen port held by another program; "%u" the port */ \
  X(kTxtServerGone, 577) \
  X(kTxtRetryRead, 578) /* the file layer's read-retry question (mode 6; OK retries) */ \
  X(kTxtTeamSizeHeading, 579) \
  X(kTxtTeamSizeSingles, 585) \
  X(kTxtTournamentTitle, 595) \
  X(kTxtTournamentSubtitle, 596) \
  X(kTxtTournamentFieldLabel, 597) \
  X(kTxtTournamentRoundsLabel, 598) \
  X(kTxtTournamentKindLabel, 600) \
  X(kTxtTournamentLevelLabel, 601) \
  X(kTxtTournamentKindOpen, 603) \
  X(kTxtTournamentNote, 606) \
  X(kTxtComputerGolfersHeading, 607) \
  X(kTxtTournamentGroupLabel, 609) \
  X(kTxtFieldPlayersRow, 610) \
  X(kTxtLevelMixed, 611) \
  X(kTxtMainTournament, 612) \
  X(kTxtLoadGameNote, 613) \
  X(kTxtLoadTournamentNote, 614) \
  X(kTxtEditComputerTitle, 615) \
  X(kTxtEditComputerSubtitle, 616) \
  X(kTxtNewComputerTitle, 617) \
  X(kTxtNewComputerSubtitle, 618) \
  X(kTxtAttributesTitle, 619) \
  X(kTxtAttributes, 620) \
  X(kTxtNewComputerName, 621) /* "%s %-u" of this and the player file number */ \
  X(kTxtAttrRow4, 622) \
  X(kTxtAttrRow5, 626) \
  X(kTxtSwitchLoadMode, 632) \
  X(kTxtAttrRow0, 633) \
  X(kTxtAttrRow1, 634) \
  X(kTxtAttrRow2, 635) \
  X(kTxtAttrRow3, 636) \
  X(kTxtAttrRow6, 637) \
  X(kTxtAttrRow0Low, 638) \
  X(kTxtAttrRow0High, 639) \
  X(kTxtAttrRow1Low, 640) \
  X(kTxtAttrRow1High, 641) \
  X(kTxtAttrRow2Low, 642) \
  X(kTxtAttrRow2High, 643) \
  X(kTxtAttrRow3Low, 644) \
  X(kTxtAttrRow3High, 645) \
  X(kTxtAttrRow4Low, 646) \
  X(kTxtAttrRow4High, 647) \
  X(kTxtAttrRow5Low, 648) \
  X(kTxtAttrRow5High, 649) \
  X(kTxtAttrRow6Low, 650) \
  X(kTxtAttrRow6High, 651) \
  X(kTxtComputerGolferHeading, 656) \
  X(kTxtSaveTournamentsTitle, 657) \
  X(kTxtSaveTournamentsSubtitle, 658) \
  X(kTxtScoreCardTitle, 659) \
  X(kTxtScoreCardRoundOver, 660) \
  X(kTxtScoreCardGroup, 661) \
  X(kTxtScoreCardTitle3, 662) \
  X(kTxtScoreCardNextRound, 663) \
  X(kTxtScoreCardFinal, 664) \
  X(kTxtResetGolferQuestion, 665) \
  X(kTxtTournamentRoundStart, 666) /* the caller joins this, the round number and kTxtTournamentRoundStartTail */ \
  X(kTxtTournamentRoundStartTail, 667) \
  X(kTxtFirstHoleMessage, 668) \
  X(kTxtRoundOverMoreToCome, 673) \
  X(kTxtTournamentOver, 674) \
  X(kTxtAllLevel, 675) \
  X(kTxtAllLevelTournament, 676) \
  X(kTxtTournamentWinner, 677) /* printf format: %s = the winner's name */ \
  X(kTxtTournamentTie, 678) /* printf format: %d = the number of leaders */ \
  X(kTxtRoundWinnerYou, 679) /* printf format: %s = the winner's name */ \
  X(kTxtTournamentWinnerYou, 680) /* printf format: %s = the human winner's name */ \
  X(kTxtTournamentTieYou, 681) /* printf format: %s = the human leader's name */ \
  X(kTxtLeadersNamed, 682) /* cut at "%s, %s"; the tail's %s takes the last name */ \
  X(kTxtLeadersCounted, 683) /* cut at "%s, %s"; the tail's %d takes the number of other leaders */ \
  X(kTxtRoundsLabel, 684) \
  X(kTxtInstallCourseQuestion, 688) /* printf format: %s = the course's full name */ \
  X(kTxtInstallCourseFailed, 689) \
  X(kTxtCourseSpaceIntro, 690) /* the caller joins 690, the course's full name, 691 and 692 */ \
  X(kTxtCourseSpaceMiddle, 691) \
  X(kTxtCourseSpaceAdvice, 692) \
  X(kTxtCourseDescriptionWaiting, 700) /* set as raw text into the course select's description box */ \
  X(kTxtLieInHole, 710) /* the lie indicator's names, one per entry of its glyph table */ \
  X(kTxtLieOffCourse, 711) \
  X(kTxtLieUnplayable, 712) \
  X(kTxtLieLostBall, 713) \
  X(kTxtLieHazard, 714) \
  X(kTxtLieWater, 715) \
  X(kTxtLieNotInPlay, 716) \
  X(kTxtLieGreen, 717) \
  X(kTxtLieFringe, 718) \
  X(kTxtLieTee, 719) \
  X(kTxtLieFairway, 720) \
  X(kTxtLieLightRough, 721) \
  X(kTxtLieRough, 722) \
  X(kTxtLieDeepRough, 723) \
  X(kTxtLieBunker, 724) \
  X(kTxtLiePath, 725) \
  X(kTxtLieBareGround, 726) \
  X(kTxtLieTrees, 727) \
  X(kTxtLieWoods, 728) \
  X(kTxtLieUnknown, 729) \
  X(kTxtSaveGame, 730) /* score card save button 407 */ \
  X(kTxtSaveRoundButton, 731) /* score card save-round button 408 */ \
  X(kTxtPageToStandings, 732) /* page button 6400 on the group page */ \
  X(kTxtPageToGroups, 733) /* page button 6400 on the standings page */ \
  X(kTxtHeadingPlayer, 734) /* score card column heading 5002 */ \
  X(kTxtHeadingHandicap, 735) /* column heading 5003 */ \
  X(kTxtHeadingTotal, 736) /* column heading 5013 */ \
  X(kTxtScoreCardStatus, 737) /* format: "%d" the hole just played, "%d" the holes of the round */ \
  X(kTxtStrokeIndexLabel, 738) /* the stroke-index row under the par row */ \
  X(kTxtLessonLeaveIntro, 740) \
  X(kTxtLessonIntroTitle, 741) \
  X(kTxtLessonRepeatChapter, 742) \
  X(kTxtLessonPreviousChapter, 743) \
  X(kTxtLessonEnd, 744) \
  X(kTxtLessonSkip, 745) \
  X(kTxtLessonPlayerName, 746) \
  X(kTxtCopyFailed, 750) \
  X(kTxtLessonCourseName, 751) \
  X(kTxtCreditsFirst, 752) /* the credits roll: lines 752 to 768, in order */ \
  X(kTxtCredits1, 753) \
  X(kTxtCredits2, 754) \
  X(kTxtCredits3, 755) \
  X(kTxtCredits4, 756) \
  X(kTxtCredits5, 757) \
  X(kTxtCredits6, 758) \
  X(kTxtCredits7, 759) \
  X(kTxtCredits8, 760) \
  X(kTxtCredits9, 761) \
  X(kTxtCredits10, 762) \
  X(kTxtCredits11, 763) \
  X(kTxtCredits12, 764) \
  X(kTxtCredits13, 765) \
  X(kTxtCredits14, 766) \
  X(kTxtCredits15, 767) \
  X(kTxtCreditsLast, 768) \
  X(kTxtNoneWord, 769) /* a statistic that has no value yet */ \
  X(kTxtPreviewSkip, 770) /* under the hole's preview: how to end it */ \
  X(kTxtPointsScore, 771) /* "%d": the plate's points total in the points format */ \
  X(kTxtFreePlaceRow, 772) /* a free place of a game's or a tournament's player list */ \
  X(kTxtSwingFirstHint, 780) /* the trial and practice screens: a swing starts from the Swing button */ \
  X(kTxtTrialShotStraight, 781) /* "%s": the trial swing's carry */ \
  X(kTxtTrialShotLeft, 782) /* "%s %s": its carry, then how far left of the aim it lands */ \
  X(kTxtTrialShotRight, 783) /* "%s %s": its carry, then how far right of the aim it lands */ \
  X(kTxtTrialNoButton, 784) /* the trial swing swept through without the button: no shot */ \
  X(kTxtScoreCardBeforeRound, 785) /* "%d": the holes of the round, on a card shown before its first hole */ \
  X(kTxtGroupPlayersHeading, 786) /* a tournament's player select: the heading of the group's list */ \
  X(kTxtLastShotLabel, 795) /* the practice header: the figure beside it is the last shot's length */ \
  X(kTxtPinPhotosOnAway, 798) /* Pin photos switched on where the photograph cannot show the grid */ \
  X(kTxtPinPhotosOffAway, 799) /* and switched off there */ \
  X(kTxtPickUpGimmeOnly, 826) /* beside a greyed PICK UP: the ball lies outside the gimme */ \
  X(kTxtPickUpNoGimme, 827) /* beside a greyed PICK UP: the game gives no gimmes */ \
  X(kTxtGameNameLimit, 828) /* under the network game's name box: its length */ \
  X(kTxtHandicapPlayWhy1, 829) /* under the holes while "Play for handicap" is greyed: why */ \
  X(kTxtHandicapPlayWhy2, 830) /* its second line */ \
  X(kTxtCalibrateSpeedsX, 840) /* "%d %d": the calibration's fastest report left and right */ \
  X(kTxtCalibrateSpeedsY, 841) /* "%d %d": its fastest report forward and back */ \
  X(kTxtCalibrateTooSlow1, 842) /* the calibration's click before every way went quicker than the start */ \
  X(kTxtCalibrateTooSlow2, 843) /* its second line */ \
  X(kTxtSpotDrive, 844) /* the practice map's lesson spots, by spot: what each teaches */ \
  X(kTxtSpotRough, 845) \
  X(kTxtSpotPutt, 846) \
  X(kTxtSpotLongPutt, 847) \
  X(kTxtSpotSlopePutt, 848) \
  X(kTxtSpotShortPutt, 849) \
  X(kTxtSpotChip, 850) \
  X(kTxtSpotBunker, 851)

#define TEEMARK_TEXT_ID_CONSTANT(name, line) inline constexpr TextID name = line;
TEEMARK_TEXT_IDS(TEEMARK_TEXT_ID_CONSTANT)
#undef TEEMARK_TEXT_ID_CONSTANT

// Every single line named above, in order (the runs below are not listed here).
inline constexpr TextID kTxtNamedIds[] = {
#define TEEMARK_TEXT_ID_ENTRY(name, line) name,
    TEEMARK_TEXT_IDS(TEEMARK_TEXT_ID_ENTRY)
#undef TEEMARK_TEXT_ID_ENTRY
};

// Runs of lines that callers index.
inline constexpr TextID kTxtSkillLevelFirst = 34;  // + level or handicap kind 0 to 2
inline constexpr TextID kTxtHoleChoiceFirst = 96;  // + holes choice 0 to 3
inline constexpr TextID kTxtGameFormatFirst = 100;  // + game format 0 to 2
inline constexpr TextID kTxtTeeFirst = 104;  // + tee 0 to 4 (ladies, men, middle, championship, special)
inline constexpr TextID kTxtClubShortFirst = 136;  // + club index 0 to 18
inline constexpr TextID kTxtLessonLevelFirst = 254;  // + 0 to 9; lesson level 20 shows kTxtBlankCaption
inline constexpr TextID kTxtAttrLowFirst = 638;  // + 2 x attribute row 0 to 6
inline constexpr TextID kTxtAttrHighFirst = 639;  // + 2 x attribute row 0 to 6
inline constexpr TextID kTxtLessonSpotFirst = kTxtSpotDrive;  // + the practice map's spot 0 to 7

// The highest id any caller names; the language files hold exactly this many lines + 1.
inline constexpr TextID kTxtHighestNamed = 851;
inline constexpr int kTxtLineCount = kTxtHighestNamed + 1;
