# svt_add_keyed_patcher(TARGET KEY_FILE)
#   patcher.exe once more, built with the public half of the RSA key in KEY_FILE instead of
#   SVT_PUBLIC_KEY, for the end-to-end tests and the demo, which need a patcher that checks
#   signed patch sets whatever this build is configured with. The key is made with the openssl
#   command the first time. Call it once the patcher target exists.
function(svt_add_keyed_patcher target key_file)
  if(NOT EXISTS "${key_file}")
    get_filename_component(key_dir "${key_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${key_dir}")
    execute_process(COMMAND openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072
                            -out "${key_file}"
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "openssl could not make the key ${key_file}")
    endif()
  endif()
  execute_process(COMMAND openssl pkey -in "${key_file}" -pubout -outform DER
                  COMMAND base64 -w0
                  OUTPUT_VARIABLE public_key OUTPUT_STRIP_TRAILING_WHITESPACE)

  add_library(${target}_key OBJECT "${CMAKE_SOURCE_DIR}/signing/build_key.cpp")
  target_link_libraries(${target}_key PRIVATE svt_options)
  target_compile_definitions(${target}_key PRIVATE SVT_PUBLIC_KEY="${public_key}")

  # The patcher's own sources and libraries; its build_key object comes first, so the linker
  # leaves the configured key's library member out.
  get_target_property(patcher_dir patcher SOURCE_DIR)
  get_target_property(patcher_sources patcher SOURCES)
  get_target_property(patcher_libs patcher LINK_LIBRARIES)
  get_target_property(patcher_link_options patcher LINK_OPTIONS)
  list(TRANSFORM patcher_sources PREPEND "${patcher_dir}/" REGEX "^[^/]")
  add_executable(${target} WIN32 ${patcher_sources} $<TARGET_OBJECTS:${target}_key>)
  target_link_libraries(${target} PRIVATE ${patcher_libs})
  target_link_options(${target} PRIVATE ${patcher_link_options})
  svt_delay_loaded_libraries(${target})
endfunction()
