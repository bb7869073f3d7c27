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

# Program folder: the window and the command line share the archive beside them; the archive's
# licence note stays beside the archive.
install(TARGETS zet zet-cf RUNTIME DESTINATION ${ZET_INSTALL_PROGRAM_DIR} COMPONENT zet)
install(FILES ${ZET_PROGRAM_DIR}/COMUNI.ZET ${ZET_PROGRAM_DIR}/COMUNI-LICENZA.txt
  ${ZET_PROGRAM_DIR}/ZET.HLP ${ZET_PROGRAM_DIR}/ZET-LISTA.png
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

# Documentation as Debian wants it: the copyright, the changelog and the manual pages, the last
# two compressed without a time stamp so that the package is the same from one build to the next.
find_program(ZET_GZIP gzip REQUIRED)
set(_zet_doc_build ${CMAKE_BINARY_DIR}/packaging/doc)
file(MAKE_DIRECTORY ${_zet_doc_build}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT zet)

# The changelog's newest entry is this version: a new version number needs its entry first.
set(_zet_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zet_changelog})
file(STRINGS ${_zet_changelog} _zet_changelog_head LIMIT_COUNT 1)
string(REPLACE "." "\\." _zet_version_re "${PROJECT_VERSION}")
if(NOT _zet_changelog_head MATCHES "^zet \\(${_zet_version_re}\\) ")
  message(FATAL_ERROR "packaging/changelog must begin with the entry of version ${PROJECT_VERSION}")
endif()
# Its date is the release date the software centres show.
file(STRINGS ${_zet_changelog} _zet_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT _zet_changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: the first entry's last line has no date")
endif()
set(_zet_day ${CMAKE_MATCH_1})
set(_zet_year ${CMAKE_MATCH_3})
set(_zet_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _zet_months ${CMAKE_MATCH_2} _zet_month)
if(_zet_month EQUAL -1)
  message(FATAL_ERROR "packaging/changelog: '${CMAKE_MATCH_2}' is not a month")
endif()
math(EXPR _zet_month "${_zet_month} + 1")
if(_zet_month LESS 10)
  set(_zet_month 0${_zet_month})
endif()
if(_zet_day LESS 10)
  set(_zet_day 0${_zet_day})
endif()
set(ZET_RELEASE_DATE ${_zet_year}-${_zet_month}-${_zet_day})

set(_zet_changelog_gz ${_zet_doc_build}/changelog.gz)
add_custom_command(OUTPUT ${_zet_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${_zet_changelog} ${_zet_doc_build}/changelog
  COMMAND ${ZET_GZIP} -9nf ${_zet_doc_build}/changelog
  DEPENDS ${_zet_changelog}
  COMMENT "Compressing the changelog"
  VERBATIM)
install(FILES ${_zet_changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT zet)

# Manual pages, in Italian as the programs are. There is no page in another language, so they
# are the default pages of section 1.
set(_zet_man_gz)
foreach(page zet zet-cf)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/packaging/man/${page}.1
    @ONLY)
  set(gz ${_zet_doc_build}/man1/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/packaging/man/${page}.1
            ${_zet_doc_build}/man1/${page}.1
    COMMAND ${ZET_GZIP} -9nf ${_zet_doc_build}/man1/${page}.1
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/man/${page}.1
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND _zet_man_gz ${gz})
endforeach()
install(FILES ${_zet_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zet)
add_custom_target(zet_docs ALL DEPENDS ${_zet_changelog_gz} ${_zet_man_gz})
# Tags of Debian's checker that this layout raises on purpose, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zet.lintian-overrides
  DESTINATION ${_zet_data_dir}/lintian/overrides RENAME zet COMPONENT zet)

# AppStream metadata for the software centres. The component id is a reverse domain name; the
# screenshots are the README's, which a software centre fetches from where the project publishes
# them. The .example domain is reserved and stands for the project's home until it has one.
set(ZET_APPSTREAM_ID "example.c_seed_70113ac0.zet" CACHE STRING "AppStream component id")
set(ZET_SCREENSHOT_URL "https://zet.c-seed-70113ac0.example/docs" CACHE STRING
  "Web folder that serves docs/main-window.png and docs/selection-dialog.png")
set(_zet_metainfo ${CMAKE_BINARY_DIR}/packaging/${ZET_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/zet.metainfo.xml.in ${_zet_metainfo} @ONLY)
install(FILES ${_zet_metainfo} DESTINATION ${_zet_data_dir}/metainfo COMPONENT zet)

# A stripped executable also loses the compiler's notes (.comment), as Debian's own stripping
# does. Last of the install rules, so that every executable is in place.
foreach(exe zet zet-cf)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZET_INSTALL_PROGRAM_DIR}/${exe}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT zet)
endforeach()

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
# The window's fonts are looked up by name; Liberation stands in for them. Qt's own dialogs and
# buttons speak Italian through Debian's translations of Qt.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-liberation, qt6-translations-l10n")
# Printing goes through a CUPS scheduler, which a desktop usually has.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
