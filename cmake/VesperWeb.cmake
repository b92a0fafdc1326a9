# The show for a web browser (WebAssembly, with emscripten): the show's own code as it
# is, on the platform parts of src/*/web in place of the desktop's SDL2, PulseAudio and
# system clock, with libopenmpt and zlib built from Debian's source packages
# (tools/web/build_libraries.sh) into VESPER_WEB_LIBS.
set(VESPER_WEB_LIBS "" CACHE PATH "The folder with libopenmpt.a, libz.a and their include folder")
if(NOT EXISTS "${VESPER_WEB_LIBS}/libopenmpt.a")
  message(FATAL_ERROR "VESPER_WEB_LIBS must name the folder that tools/web/build_libraries.sh filled")
endif()

set(src ${PROJECT_SOURCE_DIR}/src)
set(web_sources)
foreach(dir archive formats raster fx scene app)
  file(GLOB sources CONFIGURE_DEPENDS ${src}/${dir}/*.cpp)
  list(APPEND web_sources ${sources})
endforeach()
# PNG writing is for the tools only.
list(REMOVE_ITEM web_sources ${src}/app/main.cpp ${src}/formats/png_writer.cpp ${src}/archive/hidden_part.cpp)
# The ground, the display and the music without their desktop parts.
file(GLOB base_sources CONFIGURE_DEPENDS ${src}/base/*.cpp)
list(REMOVE_ITEM base_sources ${src}/base/system_clock.cpp ${src}/base/thread_priority.cpp)
foreach(file convert_frame display display_faulty display_headless display_settings fit_picture
        window_messages)
  list(APPEND web_sources ${src}/display/${file}.cpp)
endforeach()
foreach(file module_renderer music music_length output_stand_in sound_output_stepped virtual_time)
  list(APPEND web_sources ${src}/music/${file}.cpp)
endforeach()
file(GLOB web_platform CONFIGURE_DEPENDS ${src}/archive/web/*.cpp ${src}/base/web/*.cpp ${src}/display/web/*.cpp ${src}/music/web/*.cpp)
list(APPEND web_sources ${base_sources} ${web_platform})

file(RELATIVE_PATH vesper_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/vesper)
set_source_files_properties(${src}/base/version.cpp PROPERTIES COMPILE_DEFINITIONS "VESPER_VERSION=\"${PROJECT_VERSION}\"")
set_source_files_properties(${src}/app/run_files.cpp PROPERTIES
  COMPILE_DEFINITIONS "VESPER_DATA_FROM_BIN=\"${vesper_data_from_bin}\"")

add_executable(vesper-web ${web_sources} ${PROJECT_SOURCE_DIR}/tools/web/web_main.cpp
  ${PROJECT_SOURCE_DIR}/tools/web/web_virtual.cpp)
target_include_directories(vesper-web PRIVATE ${src} ${PROJECT_SOURCE_DIR}/tools ${VESPER_WEB_LIBS}/include)
target_compile_options(vesper-web PRIVATE -O2)
# Asyncify lets the show's loop wait (a present, Delay) by giving the page its turn and
# coming back where it was; the module is made anew for every play.
target_link_options(vesper-web PRIVATE -O2 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE=1
  -sEXPORT_NAME=createVesper -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']")
target_link_libraries(vesper-web PRIVATE ${VESPER_WEB_LIBS}/libopenmpt.a ${VESPER_WEB_LIBS}/libz.a)
set_target_properties(vesper-web PROPERTIES SUFFIX .js)
