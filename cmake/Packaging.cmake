# The Debian package, made by `cpack -G DEB` in a build folder (scripts/package.sh).
# Its dependencies on shared libraries come from dpkg-shlibdeps; only what the
# game loads at run time without linking it is named here: Qt's image plugins
# (the TIFF reader of the diamond), Qt's SQLite driver (the statistics, other
# music programs' databases) and Qt's own translations.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonrix)
set(CPACK_PACKAGE_VENDOR "The Tonrix developers")
# Debian requires a maintainer with a mail address, and the project has none
# of its own: the address lies under ".invalid", a name reserved never to
# resolve (RFC 2606, RFC 6761), so no mail can reach a stranger. For the same
# reason the package names no home page.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tonrix developers <developers@tonrix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music quiz on your own music")
# CPack puts the summary first and indents every further line itself.
set(CPACK_PACKAGE_DESCRIPTION "Tonrix plays your own music: a music folder, or a library file that
iTunes or Music wrote. It lets you pick one of your playlists and plays a
short sample of a track. Five answers stand as bars: the title, album,
artist, year or composer. The quicker you answer, the more points you win;
the ten best scores enter the hall of fame.
.
The package also holds tonrix-inspect, which shows what the game makes of a
library, a track, its preferences or its statistics.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
