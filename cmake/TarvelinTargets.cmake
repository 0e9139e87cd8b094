# Precompiled headers. Most of a translation unit's compile time here goes to parsing Qt's, the
# standard library's and GoogleTest's headers, so each kind of target shares one precompiled
# header, built once by a small donor target and reused by every target of that kind. Kinds
# follow what a target links (Qt Widgets or not, a test program or not), so a headless library
# never sees a widget header it could not link. With -Werror a precompiled header that does not
# fit a target's flags is a compile error (-Winvalid-pch), never a silent slow path. Configure
# with -DTARVELIN_PCH=OFF to check that every file includes what it uses.
option(TARVELIN_PCH "Precompile the widely used Qt, standard-library and GoogleTest headers" ON)

set(TARVELIN_PCH_CORE_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <deque> <functional>
    <limits> <map> <memory> <mutex> <optional> <thread> <unordered_map> <utility> <vector>
    <QByteArray> <QByteArrayView> <QCoreApplication> <QDateTime> <QDeadlineTimer> <QDir>
    <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QMutex> <QMutexLocker>
    <QObject> <QPair> <QPointer> <QProcess> <QRegularExpression> <QSaveFile> <QSet> <QString>
    <QStringList> <QStringView> <QTemporaryDir> <QThread> <QTimer> <QUrl> <QVariant>
    <QVariantList> <QVariantMap>)
set(TARVELIN_PCH_WIDGETS_HEADERS
    <QAbstractTableModel> <QAction> <QApplication> <QCheckBox> <QDialog> <QDialogButtonBox>
    <QFileDialog> <QFormLayout> <QHBoxLayout> <QIcon> <QImage> <QLabel> <QLineEdit> <QMenu>
    <QMessageBox> <QMimeData> <QPainter> <QPixmap> <QPlainTextEdit> <QProgressBar>
    <QPushButton> <QSize> <QStatusBar> <QTableView> <QToolButton> <QVBoxLayout> <QWidget>)
set(TARVELIN_PCH_TEST_HEADERS <gtest/gtest.h>)

# Answers in `out` whether any of `items`, or anything they link in turn, is Qt6::Widgets.
function(_tarvelin_links_widgets out)
    set(pending ${ARGN})
    set(seen)
    while(pending)
        list(POP_FRONT pending item)
        if(item STREQUAL "Qt6::Widgets" OR item STREQUAL "Qt::Widgets")
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
        if(item IN_LIST seen OR item MATCHES "^\\$<" OR NOT TARGET "${item}")
            continue()
        endif()
        list(APPEND seen "${item}")
        get_target_property(aliased "${item}" ALIASED_TARGET)
        if(aliased)
            list(APPEND pending "${aliased}")
            continue()
        endif()
        get_target_property(links "${item}" INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND pending ${links})
        endif()
    endwhile()
    set(${out} OFF PARENT_SCOPE)
endfunction()

# ccache hashes the precompiled header, not its text, only when GCC's preprocessor names it; with
# clang it needs a header without a time stamp.
function(_tarvelin_pch_options target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endfunction()

# Test programs are compiled far more often than their code runs, and most of their code is the
# test macros' expansion: without optimisation they compile about a third faster, while the
# product's libraries they test keep the build's optimisation.
option(TARVELIN_TESTS_UNOPTIMISED "Compile test programs and their support code without optimisation" ON)
function(_tarvelin_test_options target)
    if(TARVELIN_TESTS_UNOPTIMISED)
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# tarvelin_precompile(<target> [TEST]): gives the target the shared precompiled header of its kind.
function(tarvelin_precompile target)
    cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
    if(ARG_TEST)
        _tarvelin_test_options(${target})
    endif()
    if(NOT TARVELIN_PCH)
        return()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
        set(links)
    endif()
    _tarvelin_links_widgets(widgets ${links})
    set(headers ${TARVELIN_PCH_CORE_HEADERS})
    set(donor_links Qt6::Core)
    if(widgets)
        set(kind widgets)
        list(APPEND headers ${TARVELIN_PCH_WIDGETS_HEADERS})
        set(donor_links Qt6::Widgets)
    else()
        set(kind core)
    endif()
    if(ARG_TEST)
        string(APPEND kind _tests)
        list(APPEND headers ${TARVELIN_PCH_TEST_HEADERS})
        list(APPEND donor_links GTest::gtest)
    endif()
    set(donor tarvelin_pch_${kind})
    if(NOT TARGET ${donor})
        set(source "${PROJECT_BINARY_DIR}/pch/${donor}.cpp")
        file(CONFIGURE OUTPUT "${source}" CONTENT "// Builds the ${kind} precompiled header.\n")
        add_library(${donor} OBJECT "${source}")
        set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
        target_link_libraries(${donor} PRIVATE ${donor_links})
        target_precompile_headers(${donor} PRIVATE ${headers})
        _tarvelin_pch_options(${donor})
        if(ARG_TEST)
            _tarvelin_test_options(${donor})
        endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
    _tarvelin_pch_options(${target})
endfunction()

# Unity builds. The product's libraries and the test programs compile their sources in batches
# joined into one file, which parses the shared headers and instantiates the shared templates once
# per batch (it halves a test program's compile time). Files of one program therefore share their
# anonymous namespaces: a helper name is used by one file of a folder only. Configure with
# -DTARVELIN_UNITY=OFF to check that every file compiles on its own.
option(TARVELIN_UNITY "Compile the product's libraries and the test programs in unity batches" ON)
if(TARVELIN_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A joined file includes the sources it batches, so GCC takes a class defined in one of them
    # for a header's class and warns when it holds a type of that file's anonymous namespace.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# 0 joins all of a target's files into one: a build with it shows every clash of names at once.
set(TARVELIN_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch (0: one batch per target)")

function(tarvelin_unity target)
    if(TARVELIN_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TARVELIN_UNITY_BATCH_SIZE})
    endif()
endfunction()

# A source whose header declares a QObject includes its moc output (`#include "moc_Name.cpp"`) at
# its end: the meta-object code then compiles in the source's unity batch, not in a file of its
# own per library that parses the classes' headers again.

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
    tarvelin_precompile(${name})
    tarvelin_unity(${name})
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
    tarvelin_precompile(${name} TEST)
    tarvelin_unity(${name})
    # `tarvelin_test_programs` builds every test program and nothing else: what a pass that only
    # runs CTest needs.
    if(NOT TARGET tarvelin_test_programs)
        add_custom_target(tarvelin_test_programs)
    endif()
    add_dependencies(tarvelin_test_programs ${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1"
                   TIMEOUT 120)
endfunction()
