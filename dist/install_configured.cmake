# Run by the install rules at install time, with the prefix of this install
# in CMAKE_INSTALL_PREFIX (and DESTDIR, when set, in front of every file):
# writes the files that name where things went. Given by the rules:
# ROWDROP_DIST_DIR (the templates), ROWDROP_CONFIGURED_DIR (a scratch folder
# in the build), and the folders under the prefix ROWDROP_BINDIR,
# ROWDROP_DATADIR, ROWDROP_UNITDIR.

set(prefix "${CMAKE_INSTALL_PREFIX}")
# As GNUInstallDirs has it: the prefix /usr keeps its settings in /etc.
if(prefix STREQUAL "/usr")
    set(sysconf "/etc")
else()
    set(sysconf "${prefix}/etc")
endif()

# The game's program as the desktop entry's Exec key wants it: quoted, with
# the entry's escapes, only when the path needs it.
set(game "${prefix}/${ROWDROP_BINDIR}/rowdrop")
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
set(ROWDROP_LOBBY_PROGRAM "${prefix}/${ROWDROP_BINDIR}/rowdrop-lobby")
set(ROWDROP_LOBBY_DEFAULTS "${sysconf}/default/rowdrop-lobby")

# A scratch folder of this install's own: two installs of one build to
# different places may run at once.
string(MD5 scratch "$ENV{DESTDIR}${prefix}")
set(scratch "${ROWDROP_CONFIGURED_DIR}/${scratch}")
configure_file("${ROWDROP_DIST_DIR}/rowdrop.desktop.in" "${scratch}/rowdrop.desktop" @ONLY)
configure_file("${ROWDROP_DIST_DIR}/rowdrop-lobby.service.in" "${scratch}/rowdrop-lobby.service" @ONLY)
file(INSTALL "${scratch}/rowdrop.desktop" DESTINATION "${prefix}/${ROWDROP_DATADIR}/applications")
file(INSTALL "${scratch}/rowdrop-lobby.service" DESTINATION "${prefix}/${ROWDROP_UNITDIR}")

# The options file belongs to whoever runs the lobby once it is there: an
# install never replaces it (the package marks it a conffile).
if(EXISTS "$ENV{DESTDIR}${sysconf}/default/rowdrop-lobby")
    message(STATUS "Keeping: $ENV{DESTDIR}${sysconf}/default/rowdrop-lobby")
else()
    file(INSTALL "${ROWDROP_DIST_DIR}/rowdrop-lobby.default" DESTINATION "${sysconf}/default"
         RENAME rowdrop-lobby)
endif()
