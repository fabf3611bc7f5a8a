# Reads the list of exported functions (src/host/ExportList.h) for the build:
# quillorn_read_export_list(<file> <names-var> <decorated-var>) sets the
# exported names ("DelphiDDXSDKVersion", ...) and their 32-bit standard-call
# decorations ("DelphiDDXSDKVersion@0", ...), in the order of the list.
function(quillorn_read_export_list file names_var decorated_var)
    file(READ ${file} text)
    # Entries are "X(Name, StackBytes, ..."; the macro's line continuations
    # would escape CMake's list separators, so the entries are matched in the
    # whole text rather than line by line.
    string(REGEX MATCHALL "\n *X\\([A-Za-z0-9]+, *[0-9]+," entries "${text}")
    set(names)
    set(decorated)
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "X\\(([A-Za-z0-9]+), *([0-9]+)," _ "${entry}")
        list(APPEND names Delphi${CMAKE_MATCH_1})
        list(APPEND decorated Delphi${CMAKE_MATCH_1}@${CMAKE_MATCH_2})
    endforeach()
    list(LENGTH names count)
    if(NOT count EQUAL 23)
        message(FATAL_ERROR "${file}: ${count} exports listed, the interface has 23")
    endif()
    set(${names_var} ${names} PARENT_SCOPE)
    set(${decorated_var} ${decorated} PARENT_SCOPE)
endfunction()
