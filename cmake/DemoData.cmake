# The demo data's stamp (CMakeLists.txt): mkdata's link step makes the data and then the stamp, so
# a stamp newer than the mkdata program says this program made the data. Otherwise (the tree
# deleted, or a run that failed) the data is made here.
# -DSTAMP=<stamp file> -DMKDATA=<mkdata program> -DRUN=<the run's command, its words split by |>
if(EXISTS "${STAMP}" AND NOT "${MKDATA}" IS_NEWER_THAN "${STAMP}")
  return()
endif()
string(REPLACE "|" ";" run "${RUN}")
execute_process(COMMAND ${run} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mkdata failed (${result})")
endif()
file(TOUCH "${STAMP}")
