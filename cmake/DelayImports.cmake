# svt_delay_loaded_libraries(TARGET)
#   TARGET loads the DLLs listed below at its first call into each instead of at its start. The
#   patcher's first request goes out right after the launch ticket is read, before any window
#   exists: the libraries of the window, the browser control, the sounds and the shell are loaded
#   after it, not before. rstrtmgr is asked only when a file stays held by another program. crypt32 serves only the checks of signed patch sets, which a patcher
#   built without a key never makes: the launch ticket's CryptoAPI provider then unloads once the
#   ticket is read, and with it bcrypt and the TLS libraries Wine loads for both, which the run
#   would otherwise hold to its end. A delay-import library of the same name, found first on the
#   link line, takes the place of each import library.
set(SVT_DELAY_IMPORT_DIR "${CMAKE_BINARY_DIR}/delay_imports")
set(SVT_DELAY_LOADED_LIBRARIES crypt32 comctl32 gdiplus msimg32 ole32 oleaut32 rstrtmgr shell32 winmm)
set(svt_delay_outputs)
foreach(library IN LISTS SVT_DELAY_LOADED_LIBRARIES)
  find_library(SVT_${library}_IMPORT_LIBRARY ${library} REQUIRED)
  set(output "${SVT_DELAY_IMPORT_DIR}/lib${library}.a")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DDLLTOOL=${CMAKE_DLLTOOL}"
            "-DIMPORT_LIBRARY=${SVT_${library}_IMPORT_LIBRARY}" -DDLL=${library}.dll
            "-DOUTPUT=${output}" -P "${CMAKE_SOURCE_DIR}/cmake/DelayImportLibrary.cmake"
    DEPENDS "${CMAKE_SOURCE_DIR}/cmake/DelayImportLibrary.cmake"
    COMMENT "Delay-import library of ${library}")
  list(APPEND svt_delay_outputs "${output}")
endforeach()
add_custom_target(svt_delay_imports DEPENDS ${svt_delay_outputs})

function(svt_delay_loaded_libraries target)
  add_dependencies(${target} svt_delay_imports)
  target_link_directories(${target} BEFORE PRIVATE "${SVT_DELAY_IMPORT_DIR}")
endfunction()
