# Unity groups of the tests' sources, by folder: each group's sources are compiled as one, so that
# GoogleTest, the standard library and the shared headers (tests/e2e/*.h, tests/support, the game's)
# are parsed and their inline code compiled once a group instead of once a file: a test source
# spends most of its ten CPU-seconds of compiling on them.
#
# A group holds only sources that define no name another source of the group uses (helpers in
# anonymous namespaces, file-local constants), no macros left defined and no using-directives
# that a later source does not share, so that no call can meet another file's helper:
# tools/unitycheck/unitycheck.py checks every unit of a configured build (scripts/test runs it),
# and `unitycheck.py --group 14 tests/<folder>/*.cpp` packs a folder's sources into such groups.
# A source not listed here is compiled alone: a new test file is safe as it is, and is added to a
# group once it is checked. When a change to a listed source brings a name clash (a
# redefinition, an ambiguous call), move that source out of its group rather than renaming in
# the test.
# One group a string, its sources separated by spaces (over several lines where long).
set(TEEMARK_TEST_UNITY_GROUPS_e2e
  "aigame_test.cpp aiscreen_test.cpp calibration_test.cpp chooser_test.cpp clubbag_test.cpp coreservices_test.cpp dplaygame_test.cpp fonts_test.cpp"
  "commentary_test.cpp connscreen_test.cpp crash_test.cpp datamgmt_test.cpp frontend_test.cpp gadgets_test.cpp gameshell_test.cpp greengrid_test.cpp"
  "dropback_test.cpp flightviews_test.cpp intro_test.cpp lessonmove_test.cpp lessons_test.cpp logo_test.cpp masks_test.cpp netrun_test.cpp"
  "gameroom_test.cpp halloffame_test.cpp looks_test.cpp netscreen_test.cpp netsetup_test.cpp photo_test.cpp plan_test.cpp playerscreens_test.cpp"
  "golfer_test.cpp netgame_test.cpp preview_test.cpp quitwaits_test.cpp startup_test.cpp tempshots_test.cpp"
  "holeplay_test.cpp playscreen_test.cpp quickstart_test.cpp recordedround_test.cpp scene_test.cpp scorecard_test.cpp shotpanel_test.cpp swing_test.cpp"
  "layout_test.cpp screen_test.cpp"
  "saveload_test.cpp swingtrial_test.cpp sysoptions_test.cpp tee_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_play
  "address_test.cpp aishot_test.cpp balldraw_test.cpp droppanel_test.cpp gameflow_test.cpp gameinit_test.cpp gamesound_test.cpp handover_test.cpp"
  "gametexts_test.cpp hcppanel_test.cpp noplayer_test.cpp player_test.cpp playertable_test.cpp savedgameload_test.cpp savedgames_test.cpp sensiblegolf_test.cpp"
  "savedshots_test.cpp slots_test.cpp solidpath_test.cpp speechnotice_test.cpp swingtips_test.cpp"
)
