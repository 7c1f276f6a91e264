// The window classes: one list of every class id and its name, as the fonts have theirs
// (display/font.h). A module registers, creates and compares classes by these names (or by a
// name of its own for a class's role on its screen, defined as one of them), never by number.
// The list runs in ascending order of id, which the check below keeps at compile time, so that
// one id can have but one name: a class that two screens share appears once.
#pragma once

#include "core/types.h"

// Holds the window class ids as one macro table, which is expanded twice: once into enumerators
// that other code can use as constants, and once into a plain array of the same ids in the same
// order. A constexpr function walks that array comparing neighbours, and two static_asserts use
// its result and the first element to stop the build when the table breaks its rules. Both
// expansions read the one table, so the names and the checked numbers cannot drift apart. All of
// the work is done by the compiler; the table, the array and the function have to come before the
// asserts that depend on them.
#define TEEMARK_WINDOW_CLASS_LIST(X)                                                                \
  /* the window system's own classes and the dialog gadgets */                                      \
  X(1, kWcPanel)                                                                                    \
  X(2, kWcPicture)                                                                                  \
  X(4, kWcText)                                                                                     \
  X(5, kWcPushButton)                                                                               \
  X(6, kWcNavButton)                                                                                \
  X(11, kWcLabelledControl)                                                                         \
  X(12, kWcLabelPart)                                                                               \
  X(13, kWcBoxPart)                                                                                 \
  X(14, kWcSlider)                                                                                  \
  X(15, kWcSliderArrow)                                                                             \
  X(16, kWcSliderTrack)                                                                             \
  X(17, kWcSliderThumb)                                                                             \
  X(18, kWcRadio)                                                                                   \
  X(19, kWcThreeState)                                                                              \
  X(20, kWcRect)                                                                                    \
  X(22, kWcRadioGroup)                                                                              \
  X(23, kWcDialogueButton)                                                                          \
  X(24, kWcEditBox)                                                                                 \
  X(25, kWcDialogueFrame)                                                                           \
  X(26, kWcHandleList)                                                                              \
  X(28, kWcListView)                                                                                \
  X(29, kWcListScroll)                                                                              \
  X(30, kWcListRow)                                                                                 \
  /* the game's screens and controls, the course scene's windows, the chat */                       \
  X(31, kWcGolfer)                                                                                  \
  X(32, kWcGamePanel)                                                                               \
  X(33, kWcPreview)                                                                                 \
  X(34, kWcTitleText)                                                                               \
  X(35, kWcVideo)                                                                                   \
  X(36, kWcFlag)                                                                                    \
  X(37, kWcQuickStartButton)                                                                        \
  X(38, kWcPracticeButton)                                                                          \
  X(39, kWcPlayButton)                                                                              \
  X(40, kWcNetworkButton)                                                                           \
  X(41, kWcOptionsButton)                                                                           \
  X(42, kWcHallOfFameButton)                                                                        \
  X(43, kWcMenuLoadButton)                                                                          \
  X(44, kWcExitButton)                                                                              \
  X(45, kWcQuitConfirm)                                                                             \
  X(46, kWcPlanView)                                                                                \
  X(48, kWcSwingButton)                                                                             \
  X(49, kWcGameMenuButton)                                                                          \
  X(50, kWcMenuQuitItem)                                                                            \
  X(51, kWcMulliganButton)                                                                          \
  X(52, kWcPickUpButton)                                                                            \
  X(53, kWcRetakeButton)                                                                            \
  X(54, kWcSaveShotButton)                                                                          \
  X(55, kWcReturnToViewButton)                                                                      \
  X(56, kWcContinueButton)                                                                          \
  X(57, kWcLessonPanel)                                                                             \
  X(58, kWcWindWindow)                                                                              \
  X(59, kWcLessonChooserSlider)                                                                     \
  X(60, kWcReplayButton)                                                                            \
  X(61, kWcDropButton)                                                                              \
  X(62, kWcLessonIntroScreen)                                                                       \
  X(63, kWcIntro)                                                                                   \
  X(64, kWcDropPanelButton)                                                                         \
  X(65, kWcDropPanel)                                                                               \
  X(67, kWcPlayOptionsSlider)                                                                       \
  X(68, kWcCourseListLine)                                                                          \
  X(69, kWcCourseSelectButton)                                                                      \
  X(70, kWcHoleCountSlider)                                                                         \
  X(71, kWcPlrDetail7Button)                                                                        \
  X(72, kWcPlrColourBox)                                                                            \
  X(73, kWcChooserBox)                                                                              \
  X(74, kWcPlrDetail1Radio)                                                                         \
  X(75, kWcPlrDetail2Radio)                                                                         \
  X(76, kWcPlrDetail4Radio)                                                                         \
  X(77, kWcPlrDetailText)                                                                           \
  X(78, kWcPlrDetail3Radio)                                                                         \
  X(86, kWcFlagTimer)                                                                               \
  X(87, kWcBall)                                                                                    \
  X(88, kWcAimMarker)                                                                               \
  X(89, kWcClubBagButton)                                                                           \
  X(90, kWcClubDistanceLine)                                                                        \
  X(91, kWcShotSettingButton)                                                                       \
  X(92, kWcDialogueCloseButton)                                                                     \
  X(93, kWcFbBar)                                                                                   \
  X(94, kWcEndHoleButton)                                                                           \
  X(95, kWcChatPanel)                                                                               \
  X(96, kWcChatEntry)                                                                               \
  X(97, kWcChatMemberLine)                                                                          \
  X(98, kWcChatSlider)                                                                              \
  X(99, kWcChatIcon)                                                                                \
  /* the network screens: connection, set-up, lobby, game creation */                               \
  X(100, kWcChatWindow)                                                                             \
  X(101, kWcCnxScreen)                                                                              \
  X(102, kWcNetSetupScreen)                                                                         \
  X(103, kWcLobbyScreen)                                                                            \
  X(104, kWcCnxSetup)                                                                               \
  X(105, kWcCnxConnect)                                                                             \
  X(106, kWcCnxCancel)                                                                              \
  X(107, kWcCnxNoLink)                                                                              \
  X(108, kWcNetSetupLeave)                                                                          \
  X(109, kWcCnxBack)                                                                                \
  X(110, kWcLobbyLeave)                                                                             \
  X(113, kWcCnxHostRadio)                                                                           \
  X(114, kWcLobbyCreate)                                                                            \
  X(115, kWcRoomStart)                                                                              \
  X(116, kWcCnxAnnounce)                                                                            \
  X(117, kWcLiveIcon)                                                                               \
  X(118, kWcGameCreateCreate)                                                                       \
  X(119, kWcGameCreateCancel)                                                                       \
  X(120, kWcGameCreateMore)                                                                         \
  X(121, kWcGameCreateFewer)                                                                        \
  X(122, kWcLessonHistogram)                                                                        \
  X(126, kWcNetSetupLine)                                                                           \
  X(127, kWcNetSetupSlider)                                                                         \
  X(135, kWcGameCreateNameField)                                                                    \
  X(136, kWcLessonMenuEntry)                                                                        \
  X(137, kWcLessonEndButton)                                                                        \
  X(138, kWcLessonSpot)                                                                             \
  X(139, kWcLessonChooserLine)                                                                      \
  X(140, kWcLessonButton)                                                                           \
  X(141, kWcLessonSwingButton)                                                                      \
  X(142, kWcLessonStepButton)                                                                       \
  /* the front end's screens and their controls */                                                  \
  X(143, kWcPlayPreviewText)                                                                        \
  X(144, kWcOptionsBox)                                                                             \
  X(145, kWcConcedeYesButton)                                                                       \
  X(146, kWcHofButton)                                                                              \
  X(147, kWcHofNav)                                                                                 \
  X(148, kWcHofThree)                                                                               \
  X(149, kWcHofLine)                                                                                \
  X(150, kWcStanceToggle)                                                                           \
  X(151, kWcStanceSlider)                                                                           \
  X(152, kWcTeeHeightSlider)                                                                        \
  X(153, kWcStanceFootButton)                                                                       \
  X(154, kWcPlayerSelectButton)                                                                     \
  X(155, kWcPlayerSetupNewPlayerButton)                                                             \
  X(156, kWcPlayerSetupModeButton1)                                                                 \
  X(157, kWcPlayerSetupModeButton2)                                                                 \
  X(158, kWcPlayerSetupDoneButton)                                                                  \
  X(159, kWcPlayerSetupShotViewerButton)                                                            \
  X(160, kWcPlayerSetupBagClub)                                                                     \
  X(161, kWcMatchNavButton)                                                                         \
  X(162, kWcRatingLine)                                                                             \
  X(164, kWcHoleButton)                                                                             \
  X(165, kWcHoleCountText)                                                                          \
  X(166, kWcRandomHolesRadio)                                                                       \
  X(167, kWcTeamModeRadio)                                                                          \
  X(168, kWcPlayerCountSlider)                                                                      \
  X(169, kWcPlayerSelectSlider)                                                                     \
  X(170, kWcTournament)                                                                             \
  X(171, kWcTournamentButton)                                                                       \
  X(172, kWcMatchLoadButton)                                                                        \
  X(173, kWcPlayOptionsStart)                                                                       \
  X(174, kWcTeeLine)                                                                                \
  X(175, kWcQuickSaveButton)                                                                        \
  X(176, kWcMulliganSlider)                                                                         \
  X(177, kWcGimmeSlider)                                                                            \
  X(178, kWcShotViewerExit)                                                                         \
  X(179, kWcShotViewerSwing)                                                                        \
  X(180, kWcShotViewerSlider)                                                                       \
  X(181, kWcGolferSlider)                                                                           \
  X(182, kWcPlayerDeleteYes)                                                                        \
  X(183, kWcRoundDeleteYes)                                                                         \
  X(188, kWcScoreCardSaveButton)                                                                    \
  X(189, kWcSaveSlotFrame)                                                                          \
  X(190, kWcShadow)                                                                                 \
  X(191, kWcScoreCardContinueButton)                                                                \
  X(192, kWcScoreCardPageButton)                                                                    \
  X(193, kWcSaveScreenBack)                                                                         \
  X(194, kWcScoreCardSaveRoundButton)                                                               \
  X(195, kWcSaveGameButton)                                                                         \
  X(196, kWcSaveScreenCancel)                                                                       \
  X(199, kWcPlayerSetupShortGameSlider)                                                             \
  X(200, kWcScoreCardDiscAnswered)                                                                  \
  X(201, kWcPlayerSelectRow201)                                                                     \
  X(202, kWcPlayerSelectRow202)                                                                     \
  X(204, kWcPlayerSelectRow204)                                                                     \
  X(205, kWcPlayerSelectRow205)                                                                     \
  X(206, kWcCourseSelect)                                                                           \
  X(207, kWcMainMenu)                                                                               \
  X(208, kWcPlayerSelect)                                                                           \
  X(209, kWcPlayerCreate)                                                                           \
  X(210, kWcMatch)                                                                                  \
  X(211, kWcPlayOptions)                                                                            \
  X(212, kWcScoreCard)                                                                              \
  X(214, kWcPlayScreen)                                                                             \
  X(215, kWcSystemOptions)                                                                          \
  X(216, kWcHallOfFame)                                                                             \
  X(217, kWcPractice)                                                                               \
  X(218, kWcSaveScreen)                                                                             \
  X(219, kWcQuickStartConfirmButton)                                                                \
  X(220, kWcPreviewStart)                                                                           \
  X(221, kWcHandicapPanel)                                                                          \
  X(222, kWcScoreCardQuitButton)                                                                    \
  X(223, kWcScoreCardQuitConfirm)                                                                   \
  X(224, kWcQuitYesButton)                                                                          \
  X(225, kWcScoreCardSaveRoundYes)                                                                  \
  X(228, kWcScoreCardPanelRadio)                                                                    \
  X(230, kWcHofShotSlider)                                                                          \
  X(231, kWcHofPlayerSlider)                                                                        \
  X(233, kWcSysOptLine)                                                                             \
  X(234, kWcSysOptSwitch)                                                                           \
  X(235, kWcSysOptBack)                                                                             \
  X(236, kWcCalibrateLink)                                                                          \
  X(237, kWcSoundTestButton)                                                                        \
  X(238, kWcVolumeSlider)                                                                           \
  X(239, kWcAnimatedIcon)                                                                           \
  X(240, kWcPlayerNameEdit)                                                                         \
  X(241, kWcMulliganRadio)                                                                          \
  X(242, kWcHandicapRadio)                                                                          \
  X(243, kWcHandicapOkButton)                                                                       \
  X(244, kWcMenuPlanViewItem)                                                                       \
  X(245, kWcMenuPhotoItem)                                                                          \
  X(246, kWcHoleCountBox)                                                                           \
  X(247, kWcCnxNameField)                                                                           \
  X(248, kWcGolferView)                                                                             \
  X(249, kWcHofDeleteYes)                                                                           \
  X(250, kWcPlayView)                                                                               \
  X(251, kWcRecordSymbol)                                                                           \
  X(252, kWcDplayNameField) /* its own: 246 is the hole-count box */                              \
  /* the link panels, the lobby's lists, the game room, the network messages */                     \
  X(265, kWcLobbyLinkRow)                                                                           \
  X(266, kWcLobbyLinkSlider)                                                                        \
  X(270, kWcLobbyLinkConfirm)                                                                       \
  X(271, kWcLobbyLinkName)                                                                          \
  X(272, kWcLobbyLinkUser)                                                                          \
  X(273, kWcLobbyLinkPassword)                                                                      \
  X(274, kWcLobbyLinkOk)                                                                            \
  X(275, kWcLobbyLinkCancel)                                                                        \
  X(278, kWcTcpIpHost)                                                                              \
  X(279, kWcTcpIpAddress)                                                                           \
  X(280, kWcTcpIpPort)                                                                              \
  X(287, kWcTcpIpMode)                                                                              \
  X(288, kWcTcpPromptButton)                                                                        \
  X(289, kWcTcpPromptField)                                                                         \
  X(290, kWcLinkRow)                                                                                \
  X(291, kWcLinkSlider)                                                                             \
  X(292, kWcTcpIpFrame)                                                                             \
  X(293, kWcTcpIpUnused)                                                                            \
  X(294, kWcLinkBookEditToggle)                                                                     \
  X(295, kWcLinkBookDeleteToggle)                                                                   \
  X(296, kWcLinkNew)                                                                                \
  X(297, kWcTcpIpConfirm)                                                                           \
  X(298, kWcTcpIpName)                                                                              \
  X(299, kWcTcpIpOk)                                                                                \
  X(300, kWcTcpIpCancel)                                                                            \
  X(301, kWcUserSlider)                                                                             \
  X(302, kWcRoomMemberSlider)                                                                       \
  X(303, kWcLobbyListSlider)                                                                        \
  X(304, kWcLobbyGameSlider)                                                                        \
  X(306, kWcLobbyUserLine)                                                                          \
  X(307, kWcRoomMemberLine)                                                                         \
  X(308, kWcLobbyListBox)                                                                           \
  X(309, kWcLobbyGameBox)                                                                           \
  X(311, kWcRoomPairedRadio)                                                                        \
  X(312, kWcRoomGoOn)                                                                               \
  X(313, kWcRoomLeaveAnyway)                                                                        \
  X(314, kWcRoomScreen)                                                                             \
  X(315, kWcRoomLeave)                                                                              \
  X(316, kWcRoomCommence)                                                                           \
  X(317, kWcRoomInvite)                                                                             \
  X(318, kWcRoomRemove)                                                                             \
  X(319, kWcRoomChoose)                                                                             \
  X(320, kWcNetMsg)                                                                                 \
  X(321, kWcNetRequest)                                                                             \
  X(322, kWcNetMsgContinue)                                                                         \
  X(323, kWcNetMsgReconnect)                                                                        \
  /* the score card's sliders and page, the computer golfers' attributes */                         \
  X(326, kWcScoreCardHoleSlider)                                                                    \
  X(327, kWcScoreCardRowSlider)                                                                     \
  X(328, kWcScoreCardPage)                                                                          \
  X(329, kWcAIStatsLink)                                                                            \
  X(330, kWcAIStats)                                                                                \
  X(331, kWcAIStatsOk)                                                                              \
  X(332, kWcAIStatsCancel)                                                                          \
  X(333, kWcAIStatsSlider)                                                                          \
  X(334, kWcAIStatsDefault)                                                                         \
  X(335, kWcPlayerKindChoice)                                                                       \
  /* the developer screens of the test build (one opens in a run) */                                \
  X(500, kWcTest500)                                                                                \
  X(501, kWcTest501)                                                                                \
  X(502, kWcTest502)                                                                                \
  X(503, kWcTest503)                                                                                \
  X(504, kWcTest504)                                                                                \
  X(505, kWcTest505)                                                                                \
  X(506, kWcTest506)                                                                                \
  X(507, kWcTest507)                                                                                \
  X(508, kWcTest508)                                                                                \
  X(509, kWcTest509)                                                                                \
  X(510, kWcTest510)                                                                                \
  X(511, kWcTest511)                                                                                \
  X(512, kWcTest512)

// The enum has no name and is unscoped, so the enumerators land directly in the global namespace
// and convert to integers without a cast. They can therefore be compared with a plain u16 id, used
// as case labels, or used to define another constant. The price is that a name in the list must
// not clash with any other global name visible where this header is included. The fixed underlying
// type makes an id that does not fit u16 a compile error rather than a silently shortened number.
enum : u16 {
// Turns an entry into an enumerator with an explicit value: X(4, kWcText) becomes "kWcText = 4,".
// Because the value is written out and not counted on from the entry before, the gaps in the list
// survive, and adding or removing an entry leaves the other ids as they were. The comma left after
// the last entry is legal in an enum. The helper is undefined straight after use because the array
// below defines the same name with a different body, which would otherwise be a conflicting
// redefinition.
#define TEEMARK_WINDOW_CLASS_ID(id, name) name = id,
  // The helper is passed by name, without parentheses, so it is not expanded as an argument; it
  // takes effect when the list's body has been substituted and is scanned again. A name entered
  // twice fails here as a redeclared enumerator. A number entered twice under two names does not,
  // because an enum accepts equal values, and that is the case the array and the order check below
  // exist to catch.
  TEEMARK_WINDOW_CLASS_LIST(TEEMARK_WINDOW_CLASS_ID)
#undef TEEMARK_WINDOW_CLASS_ID
};

namespace winclassids {
// The language offers no way to loop over enumerators, so the ids are laid out a second time as an
// array, in the order in which the list gives them. This expansion drops the name and keeps the
// number, so the array begins 1, 2, 4, 5, 6, 11. A position in it is not an id: kIds[2] is 4.
// Being constexpr, it can be read during compilation, and being inline, it is one object for the
// whole program however many sources include the header. An empty list would not compile, as an
// array needs at least one element.
inline constexpr u16 kIds[] = {
#define TEEMARK_WINDOW_CLASS_ID(id, name) id,
    TEEMARK_WINDOW_CLASS_LIST(TEEMARK_WINDOW_CLASS_ID)
#undef TEEMARK_WINDOW_CLASS_ID
};
// Returns true when no id is equal to or below the one before it. Comparing neighbours is enough:
// if each step goes up, any later id is above any earlier one, so two equal ids cannot hide far
// apart in the list. It has to stay constexpr, and be defined ahead of the static_assert that
// calls it, because that assert needs a constant expression. Being constexpr also makes it
// implicitly inline, so the definition may sit in a header included by several sources.
constexpr bool Ascending() {
  // Starts at 1 because the body looks back at i - 1; from 0 the unsigned subtraction would wrap
  // round to an index far outside the array, which the compiler would reject while evaluating the
  // check. The bound is the array's size in bytes divided by the size of one element, so it
  // follows the list as entries come and go, with no count to maintain. With a single entry the
  // loop would not run at all, and the list would count as ascending.
  for (u32 i = 1; i < sizeof kIds / sizeof kIds[0]; ++i) {
    // The comparison is "less or equal", not "less", so that a repeated number fails as well as
    // one out of order. The neighbours 2 and 4 pass, since 4 is above 2. If the entry after 251
    // were given 246 in place of 252, then 246 <= 251 would hold and the function would return
    // false. If an entry 251 were followed by another 251, the equal half of the test would catch
    // it. The size of a step is not looked at, so the jump from 335 to 500 passes.
    if (kIds[i] <= kIds[i - 1]) return false;
  }
  // Reached only when the loop has found no bad pair. Together with the test on the first element
  // below, this gives the full rule: the first id is the smallest, the last is the largest, and no
  // two are the same.
  return true;
}
}  // namespace winclassids
// Evaluated in every source that includes this header, so a misplaced or repeated id stops the
// build wherever the list is used, and costs nothing when the program runs. The message gives the
// rule but not the entry at fault; look for the place where a number is not above the one on the
// line before it, starting with the entry last added or changed.
static_assert(winclassids::Ascending(), "the window class list runs in ascending order of id, each id once");
// Testing the first element covers the whole list, because the assert above has already
// established that the rest are larger. The list now starts at kWcPanel, 1, which passes; an entry
// numbered 0 would have to stand first to keep the order, and would then fail here. So no name in
// the list ever has the value 0. If the order check were removed, this one would no longer prove
// that, since a 0 could then sit further down unseen.
static_assert(winclassids::kIds[0] >= 1, "class ids start at 1");
