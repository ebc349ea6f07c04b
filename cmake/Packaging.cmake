# The Debian package: `cpack -G DEB` in the build folder makes vellicor_VERSION_ARCH.deb of what
# `cmake --install` puts in place, installed below /usr.
set(CPACK_PACKAGE_NAME vellicor)
set(CPACK_PACKAGE_VENDOR "Vellicor Software & Services")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the Samba configuration file smb.conf")
# One string: set() of several would make a list, whose ";" would start the description's lines.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vellicor opens smb.conf, shows the global settings on a form and every\n"
       "share, home folder and printer section in a list, and lets you create,\n"
       "edit, copy, rename and delete them. A save writes only what was changed\n"
       "and is checked by the installed Samba's testparm first. The command\n"
       "vellicor-conf drives the same model from a shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The polkit action names the helper by its installed path: the install must see /usr as its prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLICOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLICOR_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without pkexec only the save as administrator is missing, and the window says so.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "samba-common-bin, pkexec")
# smbd (for `smbd -b`) and smbcontrol (for the reload) come with the server itself.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "samba")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What Debian asks of every package: its copyright and its changelog in /usr/share/doc/vellicor; and
# lintian's overrides for words of Samba that it takes for misspellings.
set(package_doc ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/copyright.in ${package_doc}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${package_doc}/changelog @ONLY)
find_program(VELLICOR_GZIP gzip)
if(VELLICOR_GZIP)
  add_custom_command(
    OUTPUT ${package_doc}/changelog.gz
    COMMAND ${VELLICOR_GZIP} -9 -n -c ${package_doc}/changelog > ${package_doc}/changelog.gz
    DEPENDS ${package_doc}/changelog
    COMMENT "Compressing the package's changelog")
  add_custom_target(vellicor_package_doc ALL DEPENDS ${package_doc}/changelog.gz)
  install(FILES ${package_doc}/copyright ${package_doc}/changelog.gz DESTINATION share/doc/vellicor)
endif()
# An optimised build stores the window's "new document" as two immediates, "new docu" and "ment";
# lintian takes the second for a misspelling. Overridden only there, as an override that matches
# nothing is a warning of its own.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(VELLICOR_OPTIMISED_OVERRIDES "")
else()
  set(VELLICOR_OPTIMISED_OVERRIDES "vellicor: spelling-error-in-binary ment meant [usr/bin/vellicor]")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/lintian-overrides.in ${package_doc}/lintian-overrides @ONLY)
install(FILES ${package_doc}/lintian-overrides DESTINATION share/lintian/overrides RENAME vellicor)

include(CPack)
