# Run by the install rules at install time, with the prefix of this install
# in CMAKE_INSTALL_PREFIX (and DESTDIR, when set, in front of every file):
# writes the files that name where things went, and compresses what Debian
# wants compressed. Given by the rules: ROWDROP_DIST_DIR (the templates),
# ROWDROP_CONFIGURED_DIR (a scratch folder in the build), ROWDROP_MAN_DIR
# (the manual pages as the build wrote them), ROWDROP_APP_ID, and the folders
# under the prefix ROWDROP_DATADIR, ROWDROP_MANDIR, ROWDROP_DOCDIR,
# ROWDROP_UNITDIR; by install_folders.cmake, ROWDROP_PROGRAM_DIR and
# ROWDROP_SYSCONF_DIR.

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(sysconf "${ROWDROP_SYSCONF_DIR}")

# The game's program as the desktop entry's Exec key wants it: quoted, with
# the entry's escapes, only when the path needs it.
set(game "${prefix}/${ROWDROP_PROGRAM_DIR}/rowdrop")
if(game MATCHES "^[A-Za-z0-9/._+-]+$")
    set(ROWDROP_GAME_COMMAND "${game}")
else()
    string(REPLACE "\\" "\\\\" quoted "${game}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "\"${quoted}\"")
    string(REPLACE "%" "%%" ROWDROP_GAME_COMMAND "${quoted}")
endif()
set(ROWDROP_LOBBY_PROGRAM "${prefix}/${ROWDROP_PROGRAM_DIR}/rowdrop-lobby")
set(ROWDROP_LOBBY_DEFAULTS "${sysconf}/default/rowdrop-lobby")

# A scratch folder of this install's own: two installs of one build to
# different places may run at once.
string(MD5 scratch "$ENV{DESTDIR}${prefix}")
set(scratch "${ROWDROP_CONFIGURED_DIR}/${scratch}")
configure_file("${ROWDROP_DIST_DIR}/rowdrop.desktop.in" "${scratch}/${ROWDROP_APP_ID}.desktop" @ONLY)
configure_file("${ROWDROP_DIST_DIR}/rowdrop-lobby.service.in" "${scratch}/rowdrop-lobby.service" @ONLY)
file(INSTALL "${scratch}/${ROWDROP_APP_ID}.desktop" DESTINATION "${prefix}/${ROWDROP_DATADIR}/applications")
file(INSTALL "${scratch}/rowdrop-lobby.service" DESTINATION "${prefix}/${ROWDROP_UNITDIR}")

# gzip -9n, as Debian wants manual pages and changelogs: the same bytes
# from every install.
function(rowdrop_gzip from to)
    execute_process(COMMAND gzip -9n INPUT_FILE "${from}" OUTPUT_FILE "${to}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${from}")
    endif()
endfunction()

# A path as running text of a manual page: a backslash is an escape there,
# and a plain '-' may be set as a hyphen, which a copied path must not get.
function(rowdrop_roff_path path out)
    string(REPLACE "\\" "\\e" path "${path}")
    string(REPLACE "-" "\\-" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()
rowdrop_roff_path("${prefix}/${ROWDROP_DATADIR}/rowdrop" ROWDROP_MAN_DATA_FOLDER)
rowdrop_roff_path("${ROWDROP_LOBBY_DEFAULTS}" ROWDROP_MAN_DEFAULTS_FILE)
rowdrop_roff_path("${prefix}/${ROWDROP_UNITDIR}/rowdrop-lobby.service" ROWDROP_MAN_UNIT_FILE)
foreach(program rowdrop rowdrop-lobby rowdrop-solve)
    configure_file("${ROWDROP_MAN_DIR}/${program}.6" "${scratch}/${program}.6" @ONLY)
    rowdrop_gzip("${scratch}/${program}.6" "${scratch}/${program}.6.gz")
    file(INSTALL "${scratch}/${program}.6.gz" DESTINATION "${prefix}/${ROWDROP_MANDIR}/man6")
endforeach()

rowdrop_gzip("${ROWDROP_DIST_DIR}/debian/changelog" "${scratch}/changelog.gz")
file(INSTALL "${scratch}/changelog.gz" DESTINATION "${prefix}/${ROWDROP_DOCDIR}")

# The options file belongs to whoever runs the lobby once it is there: an
# install never replaces it (the package marks it a conffile).
if(EXISTS "$ENV{DESTDIR}${sysconf}/default/rowdrop-lobby")
    message(STATUS "Keeping: $ENV{DESTDIR}${sysconf}/default/rowdrop-lobby")
else()
    file(INSTALL "${ROWDROP_DIST_DIR}/rowdrop-lobby.default" DESTINATION "${sysconf}/default"
         RENAME rowdrop-lobby)
endif()
