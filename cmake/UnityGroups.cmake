# Unity groups of the game's libraries: each group's sources are compiled as one unit in the
# sanitised test build (TEEMARK_UNITY), so that the standard library's and the game's shared
# headers are parsed, and their inline code instrumented and optimised, once a group instead of
# once a source: that was most of a library source's four CPU-seconds.
#
# The rules are those of cmake/TestUnityGroups.cmake: a group holds only sources that meet none
# of each other's file-local names (a module's state is named for it, ShearState gShear, never
# plain State g), and a source not listed compiles alone, so a new module is safe as it is.
# tools/unitycheck/unitycheck.py checks every unit of a configured build (scripts/test runs it);
# `unitycheck.py --group 12 <sources>` packs sources into groups that meet nothing. When a change
# brings a meeting, move the source out of its group (or name the new helper for its module).
# Paths are relative to src/. One group a string, its sources separated by spaces; a group may
# name sources of several libraries: each library compiles the members it holds.
set(TEEMARK_UNITY_GROUPS_platform
  "platform/audio.cpp platform/crypto.cpp platform/display.cpp platform/files.cpp platform/jpeg.cpp
   platform/profile.cpp platform/registry.cpp platform/servertimes.cpp platform/statereset.cpp
   platform/system.cpp"
  "platform/dplay.cpp platform/input.cpp platform/sockets.cpp"
)
set(TEEMARK_UNITY_GROUPS_core
  "core/automsg.cpp core/clock.cpp core/crash.cpp core/crush.cpp core/drives.cpp core/entry.cpp
   core/errors.cpp core/gamecfg.cpp core/handicap.cpp core/input.cpp core/lessonstate.cpp
   core/maths.cpp"
  "core/files.cpp core/group.cpp core/memory.cpp core/options.cpp core/pending.cpp
   core/services.cpp core/settings.cpp core/trace.cpp core/utility.cpp"
  "core/prefetch.cpp core/setup.cpp"
)
set(TEEMARK_UNITY_GROUPS_course
  "course/borders.cpp course/course.cpp course/disc.cpp course/solids.cpp"
  "course/camera.cpp course/collide.cpp course/hitmasks.cpp course/landscape.cpp
   course/materials.cpp"
)
set(TEEMARK_UNITY_GROUPS_sim
  "sim/ballflight.cpp sim/clubdist.cpp sim/flightrec.cpp sim/groundfx.cpp sim/handicaps.cpp
   sim/matchsettings.cpp sim/playertable.cpp sim/simservices.cpp sim/standings.cpp"
  "sim/flightsolids.cpp sim/scoring.cpp sim/swing.cpp sim/wind.cpp"
)
set(TEEMARK_UNITY_GROUPS_game
  "ai/aicore.cpp netscreens/connect.cpp testscreens/teescreen.cpp testscreens/windowscreen.cpp"
  "ai/aiplayers.cpp course/photodb.cpp screens/playerselect.cpp"
  "anim/altview.cpp anim/animservices.cpp anim/golfer.cpp anim/golferlist.cpp anim/intro.cpp
   anim/swingtable.cpp netscreens/gamecreate.cpp netscreens/netmsgwin.cpp
   testscreens/planscreen.cpp testscreens/swingscreen.cpp"
  "anim/preview.cpp anim/video.cpp screens/playoptions.cpp"
  "anim/teletype.cpp anim/videowin.cpp display/jpeg.cpp display/rle.cpp display/screen.cpp
   display/shear.cpp display/tga.cpp screens/savescreen.cpp"
  "course/ballsprite.cpp course/camerascene.cpp course/chooser.cpp course/courseplay.cpp
   course/depth.cpp course/divot.cpp course/greengrid.cpp course/lencodec.cpp course/media.cpp
   course/photocache.cpp course/planview.cpp course/sky.cpp"
  "course/depthmask.cpp course/flag.cpp course/swingspace.cpp netscreens/lobby.cpp play/game.cpp"
  "course/shadow.cpp course/viewsolids.cpp net/lobbyclient.cpp net/lobbylogon.cpp net/netname.cpp
   net/netstage.cpp net/nettrace.cpp net/queues.cpp net/router.cpp net/tcpip.cpp net/zamp.cpp
   screens/sysoptions.cpp"
  "display/ddraw.cpp display/draw.cpp display/egb.cpp display/font.cpp display/huffman.cpp
   display/picture.cpp display/timing.cpp netscreens/gameroom.cpp netscreens/lbkcontrols.cpp
   play/dropback.cpp play/gamesound.cpp play/savedshots.cpp"
  "net/direplay.cpp net/flowcon.cpp net/forward.cpp net/gameclient.cpp net/gameserver.cpp
   net/inetlib.cpp net/linkbook.cpp net/linkpanels.cpp net/localserver.cpp net/logonrecord.cpp
   net/lookup.cpp net/netcore.cpp"
  "net/lobbyserver.cpp net/membertree.cpp net/tcpdriver.cpp net/webannounce.cpp
   screens/playscreenproc.cpp screens/plrcreate.cpp"
  "netscreens/addrlist.cpp netscreens/chat.cpp netscreens/dplaypanels.cpp netscreens/liveicon.cpp
   netscreens/lobbylists.cpp netscreens/netgametable.cpp netscreens/netnames.cpp
   netscreens/netwindow.cpp"
  "netscreens/lobbylinkpanel.cpp play/holeplay.cpp testscreens/golferscreen.cpp
   testscreens/looksscreen.cpp testscreens/soundscreen.cpp"
  "netscreens/netcontrols.cpp play/holestart.cpp testscreens/commentaryscreen.cpp
   testscreens/gadgetscreen.cpp testscreens/playdemo.cpp"
  "netscreens/netsetup.cpp play/perform.cpp window/wingeom.cpp window/winlayout.cpp"
  "netscreens/tcpippanel.cpp play/gameplayscreen.cpp play/player.cpp screens/matchsetup.cpp"
  "netscreens/tcpipprompt.cpp screens/halloffame.cpp screens/lesson.cpp sound/stream.cpp"
  "play/afterpanel.cpp play/calib.cpp play/flightevents.cpp play/gametexts.cpp play/gamnet.cpp
   play/gamscreens.cpp play/golferwin.cpp play/netservices.cpp play/overlay.cpp play/savedgames.cpp
   play/savefolders.cpp play/shotfiles.cpp"
  "play/balldraw.cpp play/gamemenu.cpp play/hcppanel.cpp play/savedrounds.cpp play/scriptverbs.cpp
   play/slots.cpp play/swingctl.cpp play/windwindow.cpp"
  "screens/aiattrib.cpp screens/clubpanel.cpp screens/datamgmt.cpp screens/fbbar.cpp
   screens/frontend.cpp screens/gameinit.cpp screens/lessonfeedback.cpp screens/lessonfiles.cpp
   screens/lessonscreens.cpp screens/lessonscripts.cpp screens/mainmenu.cpp screens/quickstart.cpp"
  "screens/courseselect.cpp screens/mainsteps.cpp screens/mtvl.cpp screens/playscreen.cpp
   screens/plsetup.cpp screens/screentable.cpp"
  "screens/scorecard.cpp sound/commentaryrules.cpp sound/manager.cpp"
  "sound/commentary.cpp sound/commentarysamples.cpp sound/driver.cpp sound/loader.cpp
   testscreens/netscreen.cpp testscreens/previewscreen.cpp testscreens/scenescreen.cpp"
  "testscreens/aiscreen.cpp testscreens/chooserscreen.cpp testscreens/dplaykey.cpp
   testscreens/fontscreen.cpp testscreens/frontendscreens.cpp testscreens/greenscreen.cpp
   testscreens/masksscreen.cpp testscreens/photoscreen.cpp testscreens/roomscreen.cpp
   testscreens/scorecardscreen.cpp testscreens/setupkeys.cpp testscreens/testscreens.cpp"
  "window/autoscript.cpp window/buttons.cpp window/dialogue.cpp window/editbox.cpp
   window/gadget.cpp window/listview.cpp window/slider.cpp window/winclasses.cpp window/window.cpp
   window/winlooks.cpp window/winloop.cpp window/winnet.cpp"
  "ai/aiservices.cpp play/courseplay.cpp play/divot.cpp play/media.cpp play/swingspace.cpp
   scene/camerascene.cpp scene/depthmask.cpp scene/flag.cpp scene/golferview.cpp scene/greengrid.cpp
   scene/sky.cpp"
  "anim/shadow.cpp play/planview.cpp scene/photocache.cpp scene/sceneservices.cpp scene/viewsolids.cpp"
  "core/mainroutine.cpp scene/photodb.cpp screens/servicetables.cpp sound/soundservices.cpp"
)
# The benchmarks' sources, only compiled in the sanitised build (relative to bench/).
set(TEEMARK_UNITY_GROUPS_bench
  "ai.cpp balldraw.cpp codecs.cpp commentary.cpp courseselect.cpp jpeg.cpp net.cpp photodb.cpp
   render.cpp screen.cpp sound.cpp"
  "aishot.cpp golfer.cpp halloffame.cpp solids.cpp terrain.cpp video.cpp"
  "flight.cpp playerselect.cpp"
  "playscreen.cpp scene.cpp"
  "scorecard.cpp support/benchmain.cpp"
)

# mkdata's code (relative to tools/mkdata): the groups of mkdata_files and of mkdata_lib. Compiled
# optimised, a source's own code costs more here than the headers it shares, but 45 sources
# compiling as 16 units still parse the headers 29 times less. The drawing modules keep their small helpers file-local under
# short names (Rgb, Mix, Put, kPi), so those that share such a name sit in different groups.
set(TEEMARK_UNITY_GROUPS_mkdata
  "cipher.cpp clubdistances.cpp files.cpp groundfx.cpp materials.cpp pictures.cpp"
  "coursemodel.cpp"
  "solids.cpp"
  "terrainfiles.cpp"
  "ainames.cpp commentary.cpp containers.cpp coursefiles.cpp fonts.cpp jpegwrite.cpp langtext.cpp
   lessons.cpp linkbook.cpp screenart.cpp skyfiles.cpp startfolder.cpp storedgolfers.cpp"
  "ballsprite.cpp gadgetart.cpp"
  "buttonart.cpp calibart.cpp lessonswings.cpp sceneart.cpp"
  "cameras.cpp chatart.cpp"
  "golfer.cpp playart.cpp speech.cpp trialart.cpp"
  "netart.cpp previews.cpp sounds.cpp"
  "planview.cpp uiart.cpp"
  "playerart.cpp render.cpp"
  "scoreart.cpp videos.cpp"
)

# Gives the target's sources the groups listed (relative to `root`); a source of no group
# compiles alone. `prefix` names the groups' unity sources.
function(teemark_unity_groups target root prefix)
  if(NOT TEEMARK_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(group 0)
  foreach(members ${ARGN})
    separate_arguments(members UNIX_COMMAND "${members}")
    math(EXPR group "${group} + 1")
    foreach(member ${members})
      if(EXISTS ${root}/${member})
        set_source_files_properties(${root}/${member} PROPERTIES UNITY_GROUP ${prefix}_${group})
      endif()
    endforeach()
  endforeach()
  # A type of a source's anonymous namespace inside a unit lies in a file other than the
  # compiled one, which GCC reports unless told.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
