# End-to-end checks of velmora keychain: items sealed on disk, listed without
# secrets, and a damaged file reported instead of read as empty.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(KEYCHAIN_HOME ${CMAKE_CURRENT_BINARY_DIR}/keychain-home)
set(KEYCHAIN_CONFIG ${CMAKE_CURRENT_BINARY_DIR}/keychain-config)
set(KEYCHAIN_VELMORA $<TARGET_FILE:velmora> --home ${KEYCHAIN_HOME})
add_test(NAME velmora.keychain.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${KEYCHAIN_HOME} ${KEYCHAIN_CONFIG})
add_test(NAME velmora.keychain.lsEmpty COMMAND ${KEYCHAIN_VELMORA} keychain ls --json)
# The secret comes on stdin, never on the command line.
add_test(NAME velmora.keychain.add COMMAND sh -c "echo fixture-keychain-secret | \"$0\" \"$@\""
  ${KEYCHAIN_VELMORA} keychain add org.velmora.dockra.webdav --service https://dav.example/dav --account ann)
add_test(NAME velmora.keychain.ls COMMAND ${KEYCHAIN_VELMORA} keychain ls --json)
add_test(NAME velmora.keychain.noSecretInAnyFile COMMAND sh -c "! grep -r fixture-keychain-secret \"$0\" \"$1\""
  ${KEYCHAIN_HOME} ${KEYCHAIN_CONFIG})
add_test(NAME velmora.keychain.damage COMMAND sh -c "printf x >> \"$0\"" ${KEYCHAIN_HOME}/Library/Keychain/items.vkc)
add_test(NAME velmora.keychain.lsDamaged COMMAND ${KEYCHAIN_VELMORA} keychain ls)
set(previous "")
foreach(step clean lsEmpty add ls noSecretInAnyFile damage lsDamaged)
  set_tests_properties(velmora.keychain.${step} PROPERTIES RESOURCE_LOCK velmora-keychain-home
    ENVIRONMENT "XDG_CONFIG_HOME=${KEYCHAIN_CONFIG};VELMORA_LOG=0")
  if(previous)
    set_tests_properties(velmora.keychain.${step} PROPERTIES DEPENDS velmora.keychain.${previous})
  endif()
  set(previous ${step})
endforeach()
set_tests_properties(velmora.keychain.lsEmpty PROPERTIES PASS_REGULAR_EXPRESSION "^\\[\\]\n$")
set_tests_properties(velmora.keychain.ls PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\[\\{\"identifier\":\"org.velmora.dockra.webdav\",\"service\":\"https://dav.example/dav\",\"account\":\"ann\"\\}\\]\n$")
set_tests_properties(velmora.keychain.lsDamaged PROPERTIES PASS_REGULAR_EXPRESSION
  "^velmora: keychain could not be read: the keychain file is damaged")
