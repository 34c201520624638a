# Run by the install rules at install time, before anything is installed,
# with the prefix of this install in CMAKE_INSTALL_PREFIX: where the
# programs and the settings go under it. Given by the rules: ROWDROP_BINDIR
# (bin, as GNUInstallDirs has it).
#
# Sets ROWDROP_PROGRAM_DIR (relative to the prefix) and ROWDROP_SYSCONF_DIR
# (absolute).

# The prefix /usr is a system's own install, the Debian package's: the
# programs go where Debian keeps its games, and the settings in /etc, as
# GNUInstallDirs has it. Any other prefix keeps bin/ and etc/ under itself.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(ROWDROP_PROGRAM_DIR "games")
    set(ROWDROP_SYSCONF_DIR "/etc")
else()
    set(ROWDROP_PROGRAM_DIR "${ROWDROP_BINDIR}")
    set(ROWDROP_SYSCONF_DIR "${CMAKE_INSTALL_PREFIX}/etc")
endif()
