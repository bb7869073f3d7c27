# Install layout and the Debian package.
#
# The program looks for COMUNI.ZET and ZET.HLP beside its real executable, so the three live
# together in one program folder, <prefix>/lib/zet (the package: /usr/lib/zet). <prefix>/bin/zet
# is a relative symlink to it, which the program resolves back to the program folder.
if(NOT TARGET zet)
  return()  # built without the window: nothing to install
endif()

include(GNUInstallDirs)

set(ZET_INSTALL_PROGRAM_DIR "lib/zet" CACHE STRING
  "Program folder (executable, archive, help), relative to the install prefix")
set(_zet_data_dir ${CMAKE_INSTALL_DATADIR})

# Program folder: the window and the command line share the archive beside them.
install(TARGETS zet zet-cf RUNTIME DESTINATION ${ZET_INSTALL_PROGRAM_DIR} COMPONENT zet)
install(FILES ${ZET_PROGRAM_DIR}/COMUNI.ZET ${ZET_PROGRAM_DIR}/ZET.HLP
  DESTINATION ${ZET_INSTALL_PROGRAM_DIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  COMPONENT zet)

# The command on the PATH. Relative, so it also works in a staging folder or an unpacked package.
if(IS_ABSOLUTE "${ZET_INSTALL_PROGRAM_DIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  message(FATAL_ERROR "ZET_INSTALL_PROGRAM_DIR and CMAKE_INSTALL_BINDIR must be relative to the prefix")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/bin)
foreach(_zet_program zet zet-cf)
  file(RELATIVE_PATH _zet_link_target
    /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ZET_INSTALL_PROGRAM_DIR}/${_zet_program})
  set(_zet_link ${CMAKE_BINARY_DIR}/packaging/bin/${_zet_program})
  file(CREATE_LINK ${_zet_link_target} ${_zet_link} SYMBOLIC)
  install(FILES ${_zet_link} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zet)
endforeach()

# Desktop entry and icons
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zet.desktop
  DESTINATION ${_zet_data_dir}/applications COMPONENT zet)

# The hicolor sizes are rendered from one drawing, packaging/zet.svg.
find_program(ZET_RSVG_CONVERT rsvg-convert)
if(NOT ZET_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found (Debian package librsvg2-bin; scripts/deps.sh installs it)")
endif()
set(_zet_icon_svg ${PROJECT_SOURCE_DIR}/packaging/zet.svg)
set(_zet_icon_pngs)
foreach(size 16 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/zet.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
    COMMAND ${ZET_RSVG_CONVERT} --width=${size} --height=${size} --format=png
            --output=${png} ${_zet_icon_svg}
    DEPENDS ${_zet_icon_svg}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND _zet_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${_zet_data_dir}/icons/hicolor/${size}x${size}/apps
    COMPONENT zet)
endforeach()
add_custom_target(zet_icons ALL DEPENDS ${_zet_icon_pngs})
install(FILES ${_zet_icon_svg} DESTINATION ${_zet_data_dir}/icons/hicolor/scalable/apps
  COMPONENT zet)

# Debian package: cpack -G DEB (in this build folder)
set(CPACK_PACKAGE_NAME zet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZET")
set(CPACK_PACKAGE_CONTACT "ZET maintainers <maintainers@users.noreply.c-seed-70113ac0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Italian fiscal code (codice fiscale) calculator")
set(CPACK_PACKAGE_DESCRIPTION
"ZET computes the Italian fiscal code (codice fiscale) of a person from surname,
first name, birth date, sex and the comune of birth or the foreign state. It
looks the place up in its own archive of comuni and states, lets the user pick
when several places fit, shows the code and prints a one-page sheet. The
program is in Italian and is meant for office staff working from the keyboard.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the program's own files, whatever else the build may install.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};zet;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries come from dpkg-shlibdeps; the xcb platform plugin ships with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fonts are looked up by name; Liberation stands in for them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-liberation")
# Printing goes through a CUPS scheduler, which a desktop usually has.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
