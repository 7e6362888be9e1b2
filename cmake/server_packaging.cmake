# The score server's package, quenk-server, made by the same build as the
# game's: the program, its manual page, a hardened systemd unit and an nginx
# site file for TLS in front of it.
set(QUENK_SERVER_DOC ${CMAKE_INSTALL_DATADIR}/doc/quenk-server)
configure_file(data/quenk-server.1 ${QUENK_GENERATED}/quenk-server.1 COPYONLY)
add_custom_command(OUTPUT ${QUENK_GENERATED}/quenk-server.1.gz
                   COMMAND gzip -9 -n -k -f ${QUENK_GENERATED}/quenk-server.1
                   DEPENDS ${QUENK_GENERATED}/quenk-server.1 COMMENT "Compressing quenk-server.1")
add_custom_target(quenk_server_install_files ALL DEPENDS ${QUENK_GENERATED}/quenk-server.1.gz)

install(TARGETS quenk-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quenk-server\")
  endif()" COMPONENT server)
install(FILES ${QUENK_GENERATED}/quenk-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT server)
# Debian 12 keeps packaged units under /lib (the unit names /usr/bin).
install(FILES data/quenk-server.service DESTINATION /lib/systemd/system COMPONENT server)
install(FILES data/nginx/quenk-server.conf DESTINATION ${QUENK_SERVER_DOC}/examples/nginx
        COMPONENT server)
install(FILES data/copyright ${QUENK_GENERATED}/changelog.gz docs/server.md DESTINATION ${QUENK_SERVER_DOC}
        COMPONENT server)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quenk-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
string(JOIN "\n" CPACK_DEBIAN_SERVER_DESCRIPTION
       "score server for the arcade puzzle Quenk, proving each score by replay"
       "The shared tables of Quenk's best scores: the daily challenge's and the"
       "ordinary game's. Every run a player sends is a recording of the game: the"
       "server replays it with the game itself and keeps the score the replay"
       "reaches. Names belong to the players that claimed them. The tables live in"
       "SQLite or, for several servers, in one PostgreSQL database. A leaderboard"
       "page and a JSON API are served, and a hardened systemd unit and an nginx"
       "site file for TLS in front of the server are included.")
