# Test executables: natively every GoogleTest case becomes a ctest of its own;
# in a cross build (run under an emulator such as wine) the whole executable is
# one ctest, which keeps the emulator start-ups to one per suite.
#
# ISOLATED: every case needs a process of its own (process-wide state), so
# cross builds list the cases through the emulator as native builds do.
function(quillorn_add_test name)
    cmake_parse_arguments(ARG "ISOLATED" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quillorn_flags GTest::gtest_main ${ARG_LIBS})
    # The library's headers come with the targets the test links, as for any
    # of their users.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # Off-screen forms and boxes, whatever display the developer has: the
    # tests of real windows are registered by themselves (label "display").
    if(CMAKE_CROSSCOMPILING AND NOT ARG_ISOLATED)
        # The programs find the DLL beside them.
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QUILLORN_HEADLESS=1")
    elseif(CMAKE_CROSSCOMPILING)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "QUILLORN_HEADLESS=1")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QUILLORN_LIBRARY=$<TARGET_FILE:quillorn>"
            ENVIRONMENT_MODIFICATION "QUILLORN_HEADLESS=set:1")
    endif()
endfunction()
