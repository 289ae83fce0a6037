# The Debian packages: `cpack -G DEB` in a Release build (see the README). vexakey holds
# the client component, vexakey-lab the lab component and depends on the same version
# of vexakey. The libraries' packages come from what the programs link
# (dpkg-shlibdeps); strongSwan and pcscd are recommended, as the client works without
# them but cannot make a tunnel or reach a real key.

# The changelog names the version: a new version starts with a new changelog entry.
file(STRINGS debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^vexakey \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not start with version ${PROJECT_VERSION}: ${changelog_head}")
endif()
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMAND gzip -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS debian/changelog
  COMMENT "Compressing the Debian changelog" VERBATIM)
add_custom_target(vexakey_changelog ALL DEPENDS ${changelog_gz})

set(package_of_client vexakey)
set(package_of_lab vexakey-lab)
foreach(component client lab)
  install(FILES debian/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package_of_${component}} COMPONENT ${component})
endforeach()

foreach(script postinst postrm)
  configure_file(debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_PACKAGE_NAME vexakey)
set(CPACK_PACKAGE_VENDOR "VexaKey developers")
set(CPACK_PACKAGE_CONTACT "VexaKey developers <vexakey@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL client lab)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The token library and its transport are the package's own, in the base directory.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/dist/lib)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME vexakey)
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "strongswan-charon, strongswan-swanctl, pcscd")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "libcharon-extra-plugins")
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_LAB_PACKAGE_NAME vexakey-lab)
set(CPACK_DEBIAN_LAB_PACKAGE_RECOMMENDS "vsmartcard-vpcd")
set(CPACK_DEBIAN_LAB_PACKAGE_SUGGESTS "strongswan-charon, strongswan-swanctl")
set(CPACK_DEBIAN_LAB_PACKAGE_SECTION devel)

include(CPack)
# CPack puts the one space of a Debian description's continuation lines before each
# line itself, and a ";" would split the text as a CMake list.
cpack_add_component(client DISPLAY_NAME "VexaKey"
  DESCRIPTION "USB key secured IPsec VPN client
VexaKey connects this PC to a branch office network through an IPsec tunnel,
and only once its USB key is plugged in and its PIN typed. The key carries the
account profile and a secret that proves the key to the branch router. The
client fetches the tunnel settings from the router, sets the tunnel up through
strongSwan and watches it while it is up.
.
This package holds the user edition (vexakey), the administrator edition that
provisions keys (vexakey-admin, and vexakey-provision for a terminal), the
token library and utapi-info. It gives charon's VICI socket to the system group
vexakey: users of the client must be members of it.")
cpack_add_component(lab DISPLAY_NAME "VexaKey lab tools" DEPENDS client
  DESCRIPTION "VexaKey lab tools: router emulator and simulated tokens
Tools to try VexaKey and test it without a branch router or a USB key:
router-emulator plays the branch router on a loopback address (key login,
privilege interface, connection state, optionally a strongSwan responder), and
vexatoken makes simulated tokens, puts them in simulated readers, or plays one
as the card in a reader of pcscd through vsmartcard-vpcd.")
