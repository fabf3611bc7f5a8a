# The layering of the library's targets, and how the build holds every target
# to it.
#
# 1. Each library target makes only its own folder of src/ visible to what
#    links it: the include root it exports holds that one folder (as a link to
#    it) under its path in src/, so "dsp/tFilter.h" is found through
#    quillorn_dsp and through nothing else. An #include of a folder whose
#    target is not linked does not compile: includes follow the link graph.
# 2. Each library target declares which of our targets it may link
#    (quillorn_layer, in src/CMakeLists.txt); quillorn_check_layers fails the
#    configuration when a target links one of ours that its layer does not
#    allow, or has no layer. So the link graph is the declared one.

set(QUILLORN_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# Makes ${link} a symbolic link to ${original}, replacing a stale one.
function(quillorn_make_link original link)
    if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
        if(current STREQUAL original)
            return()
        endif()
        file(REMOVE ${link})
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${original} ${link} SYMBOLIC)
endfunction()

# Exports the folder of the current CMakeLists.txt (a folder of src/) as the
# only include root of target. Targets in one folder share its root.
function(quillorn_export_folder target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" root_name "${folder}")
    set(root ${QUILLORN_INCLUDE_ROOTS}/${root_name})
    quillorn_make_link(${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder})
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# Exports single headers (paths in src/) as the include root of an interface
# target: quillorn_export_files(<target> <root name> <file>...).
function(quillorn_export_files target root_name)
    set(root ${QUILLORN_INCLUDE_ROOTS}/${root_name})
    foreach(file IN LISTS ARGN)
        quillorn_make_link(${PROJECT_SOURCE_DIR}/src/${file} ${root}/${file})
    endforeach()
    target_include_directories(${target} INTERFACE ${root})
endfunction()

# Every library target of ours: a static library with warnings on, the common
# flags and its own folder as its include root.
function(quillorn_library name)
    add_library(${name} STATIC ${ARGN})
    target_link_libraries(${name} PRIVATE quillorn_flags)
    quillorn_export_folder(${name})
    set_property(GLOBAL APPEND PROPERTY QUILLORN_LAYERED_TARGETS ${name})
endfunction()

# quillorn_layer(<target> [<target it may link>...]): the targets of ours that
# <target> may link (publicly or privately).
function(quillorn_layer target)
    set_property(GLOBAL PROPERTY QUILLORN_LAYER_${target} "${ARGN}")
    set_property(GLOBAL PROPERTY QUILLORN_LAYER_${target}_SET TRUE)
endfunction()

# Checks every library target against its layer (after all are defined).
function(quillorn_check_layers)
    get_property(targets GLOBAL PROPERTY QUILLORN_LAYERED_TARGETS)
    set(failures)
    foreach(target IN LISTS targets)
        get_property(declared GLOBAL PROPERTY QUILLORN_LAYER_${target}_SET)
        if(NOT declared)
            list(APPEND failures "${target} has no layer (add a quillorn_layer line)")
            continue()
        endif()
        get_property(allowed GLOBAL PROPERTY QUILLORN_LAYER_${target})
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
        foreach(item IN LISTS links interface_links)
            # $<LINK_ONLY:x> is a private link as seen by the target's users.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
            if(item MATCHES "^quillorn_" AND NOT item STREQUAL "quillorn_flags"
               AND NOT item IN_LIST allowed)
                list(APPEND failures "${target} links ${item}, which its layer does not allow")
            endif()
        endforeach()
    endforeach()
    if(failures)
        list(REMOVE_DUPLICATES failures)
        list(JOIN failures "\n  " text)
        message(FATAL_ERROR "The link graph leaves the layering (src/CMakeLists.txt):\n  ${text}")
    endif()
endfunction()
