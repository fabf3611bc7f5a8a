# Checks that a built library holds no fused multiply-add instruction: every
# product and sum of the DSP code is rounded on its own, and a contracted one
# would change output bits (the build passes -ffp-contract=off for that).
# cmake -DLIBRARY=path -DTOOL=objdump -P CheckNoFma.cmake
execute_process(COMMAND ${TOOL} -d --no-show-raw-insn ${LIBRARY}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}")
endif()
# FMA3 (vfmadd132ps, vfnmsub231sd, vfmaddsub213pd, ...) and FMA4 (vfmaddps ...).
string(REGEX MATCHALL "\n[^\n]*[ \t]v?fn?m(add|sub|addsub|subadd)[0-9]*[sp][sdh][ \t][^\n]*" hits "${out}")
list(LENGTH hits count)
if(count GREATER 0)
    list(SUBLIST hits 0 5 first)
    message(FATAL_ERROR "${LIBRARY}: ${count} fused multiply-add instructions, for example:${first}")
endif()
message(STATUS "${LIBRARY}: no fused multiply-add instruction")
