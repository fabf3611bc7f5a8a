# Checks that a built plug-in library exports exactly the 23 names, undecorated.
# cmake -DLIBRARY=path -DTOOL=nm|objdump -DKIND=elf|pe -P CheckExports.cmake
set(EXPECTED
    DelphiCheckInputFormat DelphiConnectEditor DelphiCreateEditor DelphiCreateEffect
    DelphiDDXSDKVersion DelphiDestroyEditor DelphiEffectCLSID DelphiEffectDesc
    DelphiEffectHelpFile DelphiEffectName DelphiFocusEditor DelphiFreeEffect
    DelphiGetEditorSize DelphiGetParameter DelphiGetParamsDirty DelphiPropertiesCLSID
    DelphiPropertiesName DelphiSetInputFormat DelphiSetParameter DelphiSetParamsDirty
    DelphiStartTransform DelphiStopTransform DelphiTransformInPlace)

if(KIND STREQUAL "elf")
    execute_process(COMMAND ${TOOL} -D --defined-only ${LIBRARY}
        OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}")
    endif()
    string(REPLACE "\n" ";" lines "${out}")
    set(found)
    foreach(line IN LISTS lines)
        # "0000000000001234 T Name" -- skip the linker's own version node.
        if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ ]+)$")
            set(name ${CMAKE_MATCH_1})
            if(NOT line MATCHES " A ")
                list(APPEND found ${name})
            endif()
        endif()
    endforeach()
else()
    execute_process(COMMAND ${TOOL} -p ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}")
    endif()
    # The export name table: "\t[ordinal] Name" lines after "[Ordinal/Name Pointer] Table".
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(.*)" table "${out}")
    set(table "${CMAKE_MATCH_1}")
    string(REPLACE "\n" ";" lines "${table}")
    set(found)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] ([^ \t]+)$")
            list(APPEND found ${CMAKE_MATCH_1})
        elseif(NOT line MATCHES "^[ \t]*$")
            break()
        endif()
    endforeach()
endif()

list(SORT found)
list(SORT EXPECTED)
if(NOT found STREQUAL EXPECTED)
    message(FATAL_ERROR "exports of ${LIBRARY} differ.\nexpected: ${EXPECTED}\nfound:    ${found}")
endif()
list(LENGTH found count)
message(STATUS "${LIBRARY}: exactly ${count} exports, as expected")
