# Unity groups of the whole-program tests: each group's sources are compiled as one, so that
# GoogleTest, the standard library and the tests' shared headers (tests/e2e/*.h, tests/support) are
# parsed and their inline code compiled once a group instead of once a file (a whole-program test
# source spends most of its ten CPU-seconds of compiling on them).
#
# A group holds only sources that define no name another source of the group uses (helpers in
# anonymous namespaces, file-local constants), no macros and no using-directives, so that no
# call can meet another file's helper. A source not listed here is compiled alone: a new test
# file is safe as it is, and is added to a group once it is checked. When a change to a listed
# source brings a name clash (a redefinition, an ambiguous call), move that source out of its
# group rather than renaming in the test.
# One group a line, its sources separated by spaces.
set(TEEMARK_E2E_UNITY_GROUPS
  "aigame_test.cpp aiscreen_test.cpp calibration_test.cpp chooser_test.cpp clubbag_test.cpp coreservices_test.cpp dplaygame_test.cpp fonts_test.cpp"
  "commentary_test.cpp connscreen_test.cpp crash_test.cpp datamgmt_test.cpp frontend_test.cpp gadgets_test.cpp gameshell_test.cpp greengrid_test.cpp"
  "dropback_test.cpp flightviews_test.cpp intro_test.cpp lessonmove_test.cpp lessons_test.cpp logo_test.cpp masks_test.cpp netrun_test.cpp"
  "gameroom_test.cpp halloffame_test.cpp looks_test.cpp netscreen_test.cpp netsetup_test.cpp photo_test.cpp plan_test.cpp playerscreens_test.cpp"
  "golfer_test.cpp netgame_test.cpp preview_test.cpp quitwaits_test.cpp startup_test.cpp tempshots_test.cpp"
  "holeplay_test.cpp playscreen_test.cpp quickstart_test.cpp recordedround_test.cpp scene_test.cpp scorecard_test.cpp shotpanel_test.cpp swing_test.cpp"
  "layout_test.cpp screen_test.cpp"
  "saveload_test.cpp swingtrial_test.cpp sysoptions_test.cpp tee_test.cpp"
)
