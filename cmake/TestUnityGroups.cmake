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
set(TEEMARK_TEST_UNITY_GROUPS_ai
  "aicore_test.cpp aiplayers_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_anim
  "altview_test.cpp golferlist_test.cpp intro_test.cpp preview_test.cpp s16_test.cpp
   swingtable_test.cpp"
  "golferdraw_test.cpp video_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_core
  "bytes_test.cpp clock_test.cpp crash_test.cpp crush_test.cpp drives_test.cpp entry_test.cpp
   errors_test.cpp files_test.cpp gamecfg_test.cpp handicap_test.cpp lessonstate_test.cpp
   mainroutine_test.cpp maths_test.cpp memory_test.cpp"
  "group_test.cpp input_test.cpp options_test.cpp services_test.cpp settings_test.cpp
   setup_test.cpp"
  "prefetch_test.cpp utility_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_course
  "ballsprite_test.cpp collide_test.cpp depthmask_test.cpp greengrid_test.cpp swingspace_test.cpp"
  "borders_test.cpp course_test.cpp"
  "depth_test.cpp media_test.cpp photocache_test.cpp shadow_test.cpp"
  "divot_test.cpp hitmasks_test.cpp"
  "flag_test.cpp lencodec_test.cpp materials_test.cpp planview_test.cpp sky_test.cpp
   solids_test.cpp views_test.cpp"
  "holeload_test.cpp landscape_test.cpp"
  "photodb_test.cpp viewsolids_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_display
  "draw_test.cpp egb_test.cpp huffman_test.cpp jpeg_test.cpp picture_test.cpp rle_test.cpp
   screen_test.cpp shear_test.cpp tga_test.cpp"
  "font_test.cpp timing_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_e2e
  "aigame_test.cpp calibration_test.cpp chooser_test.cpp clubbag_test.cpp commentary_test.cpp
   connscreen_test.cpp datamgmt_test.cpp gameshell_test.cpp golfer_test.cpp greengrid_test.cpp
   lessoncomments_test.cpp looks_test.cpp netgame_test.cpp netscreen_test.cpp netsetup_test.cpp
   sound_test.cpp"
  "aiscreen_test.cpp coreservices_test.cpp dropback_test.cpp flightviews_test.cpp fonts_test.cpp
   gameroom_test.cpp layout_test.cpp lessons_test.cpp logo_test.cpp netflood_test.cpp
   pickup_test.cpp playscreen_test.cpp recordedround_test.cpp saveload_test.cpp scorecard_test.cpp
   sysoptions_test.cpp"
  "chiplesson_test.cpp dplaygame_test.cpp halloffame_test.cpp intro_test.cpp netround_test.cpp
   plan_test.cpp playerscreens_test.cpp preview_test.cpp puttviews_test.cpp scene_test.cpp
   swing_test.cpp swingtrial_test.cpp tee_test.cpp tournament_test.cpp tworounds_test.cpp
   userfolders_test.cpp"
  "crash_test.cpp frontend_test.cpp masks_test.cpp netquit_test.cpp netrun_test.cpp
   netstranger_test.cpp photo_test.cpp quickstart_test.cpp quitwaits_test.cpp screen_test.cpp
   startup_test.cpp tempshots_test.cpp window_test.cpp"
  "gadgets_test.cpp holeplay_test.cpp shotpanel_test.cpp swingbutton_test.cpp"
  "netdrop_test.cpp netintruder_test.cpp"
  "netchat_test.cpp netroad_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_mkdata
  "commentator_test.cpp containers_test.cpp coursemodel_test.cpp files_test.cpp jpegwrite_test.cpp
   langtext_test.cpp lebytes_test.cpp lessonhole_test.cpp lessons_test.cpp parallel_test.cpp
   playerart_test.cpp previews_test.cpp render_test.cpp screenart_test.cpp startfolder_test.cpp
   storedgolfers_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_net
  "direplay_test.cpp flowcon_test.cpp forward_test.cpp gameclient_test.cpp gameserver_test.cpp
   gamestart_test.cpp inetlib_test.cpp linkbook_test.cpp lobbylogon_test.cpp lookup_test.cpp"
  "lobbyclient_test.cpp lobbyserver_test.cpp netcore_test.cpp peers_test.cpp router_test.cpp
   tcpdriver_test.cpp tcpframe_test.cpp tcpipsettings_test.cpp threads_test.cpp zamp_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_netscreens
  "chat_test.cpp connscreens_test.cpp lobbylists_test.cpp netmsgwin_test.cpp netsetup_test.cpp
   netstores_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_platform
  "audio_test.cpp display_test.cpp files_test.cpp input_test.cpp loopbackonly_test.cpp
   playerfolders_test.cpp profile_test.cpp sockets_test.cpp system_test.cpp"
  "dplay_test.cpp jpeg_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_play
  "address_test.cpp aishot_test.cpp balldraw_test.cpp droppanel_test.cpp gameflow_test.cpp
   gamesound_test.cpp handover_test.cpp hcppanel_test.cpp noplayer_test.cpp overlay_test.cpp
   player_test.cpp savedgameload_test.cpp savedgames_test.cpp sensiblegolf_test.cpp"
  "gametexts_test.cpp playertable_test.cpp savedshots_test.cpp slots_test.cpp solidpath_test.cpp
   speechnotice_test.cpp swingtips_test.cpp"
  "scoring_test.cpp shotfiles_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_screens
  "courseselect_test.cpp datamgmt_test.cpp frontend_test.cpp gameinit_test.cpp halloffame_test.cpp
   lessonchooser_test.cpp lessonfeedback_test.cpp matchsetup_test.cpp mtvl_test.cpp
   playbuild_test.cpp playerscreens_test.cpp playscreen_test.cpp quickstart_test.cpp
   savescreen_test.cpp servicetables_test.cpp statelayers_test.cpp"
  "lesson_test.cpp scorecard_test.cpp sysoptions_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_sim
  "ballflight_test.cpp clubdist_test.cpp flightevents_test.cpp flightrec_test.cpp groundfx_test.cpp
   matchsettings_test.cpp scoring_test.cpp scoringrules_test.cpp swing_test.cpp wind_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_sound
  "codec_test.cpp commentary_test.cpp commentaryrules_test.cpp commentarysamples_test.cpp
   loader_test.cpp manager_test.cpp stream_test.cpp"
)
set(TEEMARK_TEST_UNITY_GROUPS_window
  "automsg_test.cpp wingeom_test.cpp"
  "buttons_test.cpp dialogue_test.cpp editlist_test.cpp gadget_test.cpp looks_test.cpp
   window_test.cpp winloop_test.cpp"
)
