# One static library per source area. Sources are the .cpp files of the area's folder (not its
# subfolders), so adding a class means adding its two files and re-running CMake.
function(tarvelin_area_library name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_LINKS})
        return()
    endif()
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# One test program per test folder, holding every *Test.cpp of it. Tests run with the offscreen
# platform so they need no display.
function(tarvelin_area_tests name)
    cmake_parse_arguments(ARG "GUI;WEB" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    if(ARG_WEB)
        set(main_library tarvelin_testsupport_web)
    elseif(ARG_GUI)
        set(main_library tarvelin_testsupport_gui)
    else()
        set(main_library tarvelin_testsupport)
    endif()
    # The support library's main() comes first so GoogleTest's own main is never pulled in.
    target_link_libraries(${name} PRIVATE ${main_library} ${ARG_LINKS} GTest::gtest GTest::gmock)
    if(ARG_GUI OR ARG_WEB)
        target_link_libraries(${name} PRIVATE tarvelin_testsupport)
    endif()
    target_compile_definitions(${name} PRIVATE
        TARVELIN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
        TARVELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1"
                   TIMEOUT 120)
endfunction()
