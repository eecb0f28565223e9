# cmake -DFUZZER=exe -DWORK=dir -DSEEDS=dir -DRUNS=n [-DSEED=n] [-DFRESH=ON] -P run-fuzzer.cmake
# Runs a libFuzzer target on the seeds plus a work corpus; crash inputs land in WORK/artifacts.
if(FRESH)
  file(REMOVE_RECURSE ${WORK})
endif()
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
set(seed_arg "")
if(DEFINED SEED)
  set(seed_arg -seed=${SEED})
endif()
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} ${seed_arg} -max_len=32768 -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); inputs that broke it are in ${WORK}/artifacts")
endif()
