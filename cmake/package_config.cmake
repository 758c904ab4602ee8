# SPDX-License-Identifier: MIT
# Read by cpack for each generator. CPackDeb puts the package-wide summary above every component's
# description; with the default summary each package keeps the first line of its own as its summary.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()
