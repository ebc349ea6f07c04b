# Read by cpack before it makes the packages. Each package's description (CPACK_DEBIAN_<COMPONENT>_
# DESCRIPTION) starts with its own summary line; CPackDeb puts the common summary before a description
# unless that summary is CMake's default, so it is made the default here.
set(CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
