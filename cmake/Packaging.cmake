# The Debian packages: `cpack -G DEB` in the build folder makes vellicor_VERSION_ARCH.deb of what
# `cmake --install` puts in place, installed below /usr, and vellicor-ansible_VERSION_all.deb of the
# Ansible collection (the component "ansible").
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
set(CPACK_DEBIAN_VELLICOR_PACKAGE_RECOMMENDS "samba-common-bin, pkexec")
# smbd (for `smbd -b`) and smbcontrol (for the reload) come with the server itself.
set(CPACK_DEBIAN_VELLICOR_PACKAGE_SUGGESTS "samba")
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
# An Ansible module starts with "#!/usr/bin/python", which Ansible replaces with the managed host's
# interpreter when it sends the module there; it is never run from where the package puts it.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/ansible-lintian-overrides DESTINATION share/lintian/overrides
        RENAME vellicor-ansible COMPONENT ansible)

# The second package: the collection vellicor.samba where Ansible looks for collections by default.
# It runs on the controller, which needs no Samba; its module runs vellicor-conf on the managed hosts.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/contrib/ansible/
        DESTINATION share/ansible/collections/ansible_collections/vellicor/samba COMPONENT ansible)
if(VELLICOR_GZIP)
  install(FILES ${package_doc}/copyright ${package_doc}/changelog.gz DESTINATION share/doc/vellicor-ansible
          COMPONENT ansible)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL vellicor ansible)
set(CPACK_DEBIAN_VELLICOR_PACKAGE_NAME vellicor)
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_NAME vellicor-ansible)
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_DEPENDS "ansible-core | ansible")
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_SECTION admin)
string(CONCAT CPACK_DEBIAN_ANSIBLE_DESCRIPTION
       "Ansible collection that edits Samba's smb.conf with Vellicor\n"
       "The module vellicor.samba.smb_conf brings one section of smb.conf on the\n"
       "managed hosts to the state a playbook asks for, through vellicor-conf on\n"
       "each host: the fewest changed lines, values compared as Samba reads them,\n"
       "the installed testparm's check before each write, and numbered backups.")
set(CPACK_DEBIAN_VELLICOR_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
# The managed hosts need vellicor, not the controller the collection runs on.
set(CPACK_DEBIAN_ANSIBLE_PACKAGE_SUGGESTS vellicor)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)

include(CPack)
