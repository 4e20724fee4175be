# The menus checks run as the program (see CMakeLists.txt for morvath_self_check_test).

# The player's own decompilation/user, written before the run (settings unlike the defaults, a
# progress save of an installed mission, an achievement), must be the same byte for byte after
# it: the checks work on private profiles below the reports.
set(player_user_folder PREPARE player-user-folder VERIFY bash ${CMAKE_CURRENT_LIST_DIR}/verify_player_user_folder.sh)

# The menu check: main menu, options and settings persistence, then progress slots, the pause
# menu, leaving a level, the difficulty lock and the status panel, with six previews. A settings
# writer that keeps nothing is caught by the relaunched menu.
morvath_self_check_test(menu --menu-self-test ${player_user_folder}
  REPORTS menu_checks.json=menus/menu_checks.json
  SIZE menu_checks.json=563 main-menu-preview.bmp=3080054 options-menu-preview.bmp=3080054
       original-pause-preview.bmp=3080054 original-hud-preview.bmp=3080054 ps1-pickup-text-preview.bmp=3080054
       ps1-briefing-text-preview.bmp=3080054)
morvath_self_check_test(menu_settings_unsaved --menu-self-test
  ENV MORVATH_PLANTED_FAULT=menu-settings-unsaved EXIT 1 SENTENCE "Menu settings did not survive relaunch" RECORD
  NO_GAMEDATA)

# The Continue check on slots the game saves after level 122 (mission 131 next). A menu that
# scans the player's own saves offers Continue on the empty profile; a slot load that leaves the
# difficulty unlocked is caught; with mission 131's level gone no saved slot can be continued.
morvath_self_check_test(continue --continue-self-test ${player_user_folder}
  REPORTS continue_checks.json=menus/continue_checks.json
  SIZE continue_checks.json=201 continue-menu-preview.bmp=3080054)
morvath_self_check_test(continue_player_slots --continue-self-test
  PREPARE player-user-folder ENV MORVATH_PLANTED_FAULT=menu-slots-from-player EXIT 1
  SENTENCE "Empty profile offered Continue" RECORD NO_GAMEDATA)
morvath_self_check_test(continue_unlocked_difficulty --continue-self-test
  ENV MORVATH_PLANTED_FAULT=slot-load-unlocked EXIT 1
  SENTENCE "Continue lost mission, equipment, briefing or locked difficulty" RECORD NO_GAMEDATA)
morvath_self_check_test(continue_mission_not_installed --continue-self-test
  DAMAGE remove GameData/PS1/CD/SECT11/L131LEV.MAP
  SENTENCE "Latest valid slot not selected or truncated latest was accepted" RECORD)

# The comparison itself must catch a change: with the player's settings file rewritten after its
# copy was taken, a run that passes otherwise must fail.
add_test(NAME selfcheck.player_user_folder_change_is_caught
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_self_check.sh --programs ${MORVATH_PROGRAM_DIR}
                 --name player_user_folder_change_is_caught --work ${MORVATH_SELF_CHECK_WORK}/selfcheck
                 --fixture ${MORVATH_FIXTURE_DISC} --edit-tool $<TARGET_FILE:self_check_disc_edit>
                 --edit player-user-folder --edit "write decompilation/user/settings.cfg difficulty 2"
                 --verify "bash ${CMAKE_CURRENT_LIST_DIR}/verify_player_user_folder.sh" -- --continue-self-test)
set_tests_properties(selfcheck.player_user_folder_change_is_caught PROPERTIES
                     LABELS selfcheck FIXTURES_REQUIRED self_check_fixture_disc WILL_FAIL TRUE TIMEOUT 300)
