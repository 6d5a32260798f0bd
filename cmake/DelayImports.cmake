# svt_delay_crypt32(TARGET)
#   TARGET loads crypt32 at its first call into it instead of at its start. crypt32 serves only
#   the checks of signed patch sets, which a patcher built without a key never makes: the launch
#   ticket's CryptoAPI provider then unloads once the ticket is read, and with it bcrypt and the
#   TLS libraries Wine loads for both, which the run would otherwise hold to its end. A
#   delay-import library of the same name, found first on the link line, takes the place of the
#   import library.
set(SVT_DELAY_IMPORT_DIR "${CMAKE_BINARY_DIR}/delay_imports")
find_library(SVT_CRYPT32_IMPORT_LIBRARY crypt32 REQUIRED)
add_custom_command(OUTPUT "${SVT_DELAY_IMPORT_DIR}/libcrypt32.a"
  COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DDLLTOOL=${CMAKE_DLLTOOL}"
          "-DIMPORT_LIBRARY=${SVT_CRYPT32_IMPORT_LIBRARY}" -DDLL=crypt32.dll
          "-DOUTPUT=${SVT_DELAY_IMPORT_DIR}/libcrypt32.a"
          -P "${CMAKE_SOURCE_DIR}/cmake/DelayImportLibrary.cmake"
  DEPENDS "${CMAKE_SOURCE_DIR}/cmake/DelayImportLibrary.cmake"
  COMMENT "Delay-import library of crypt32")
add_custom_target(svt_delay_imports DEPENDS "${SVT_DELAY_IMPORT_DIR}/libcrypt32.a")

function(svt_delay_crypt32 target)
  add_dependencies(${target} svt_delay_imports)
  target_link_directories(${target} BEFORE PRIVATE "${SVT_DELAY_IMPORT_DIR}")
endfunction()
