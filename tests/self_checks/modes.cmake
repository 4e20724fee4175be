# The modes checks run as the program (see CMakeLists.txt for morvath_self_check_test).

# Each campaign-end check empties its private folders below the reports when it starts: what an
# earlier run left in one of them (the edit leftover-files) is gone afterwards.
function(modes_leftovers_emptied variable folder)
  set(${variable} PREPARE leftover-files ${folder}
      VERIFY bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/verify_folder_emptied.sh ${folder} PARENT_SCOPE)
endfunction()

# The password check: the fixed password, 525 round trips with the checksum, the password screen
# with its two previews and the cheat codes, and the status panel's areas. A decoder one mission
# out is caught by the round trips; without the encoded mission's level the password screen
# starts nothing.
modes_leftovers_emptied(password_leftovers password_menu_fixture)
morvath_self_check_test(password --password-self-test ${password_leftovers}
  REPORTS password_checks.json=modes/password_checks.json
  SIZE password-empty-preview.bmp=3080054 password-partial-preview.bmp=3080054)
morvath_self_check_test(password_wrong_level --password-self-test
  ENV MORVATH_PLANTED_FAULT=password-wrong-level EXIT 1
  SENTENCE "Original password did not restore packed state" RECORD NO_GAMEDATA)
morvath_self_check_test(password_level_missing --password-self-test
  DAMAGE remove GameData/PS1/CD/SECT31/L331LEV.MAP
  SENTENCE "Password menu did not load original campaign/inventory" RECORD)

# The mission threshold check: 10,605 assessments with the audit of the 35 missions, the Queen
# objective, and the failed assessment's refused save, choices and retry. A mission that passes
# only above its threshold is caught at the boundary.
modes_leftovers_emptied(threshold_leftovers failed_mission_save_fixture)
morvath_self_check_test(mission_threshold --mission-threshold-self-test ${threshold_leftovers}
  REPORTS mission_threshold_checks.json=modes/mission_threshold_checks.json
          mission_threshold_audit.json=modes/mission_threshold_audit.json
  SIZE mission-failed-assessment.bmp=3080054)
morvath_self_check_test(mission_threshold_off_by_one --mission-threshold-self-test
  ENV MORVATH_PLANTED_FAULT=pass-threshold-off-by-one EXIT 1
  SENTENCE "Original assessment boundary differs" RECORD NO_GAMEDATA)

# The end-of-level check: the assessment percentages, the exit cells of every level file, the
# first level's exit cell with its 25-step fade, the results and the end-level choices. An exit
# that ends the level at once is caught, and so is a first level without its exit cell.
modes_leftovers_emptied(end_level_leftovers endlevel_menu_fixture)
morvath_self_check_test(end_level --end-level-self-test ${end_level_leftovers}
  REPORTS end_level_checks.json=modes/end_level_checks.json
  SIZE mission-assessment-preview.bmp=3080054 ps1-postlevel-preview.bmp=3080054)
morvath_self_check_test(end_level_fade_skipped --end-level-self-test
  ENV MORVATH_PLANTED_FAULT=exit-skips-fade EXIT 1
  SENTENCE "Entering original exit cell skipped fade or opened save early" RECORD NO_GAMEDATA)
morvath_self_check_test(end_level_without_exit_cell --end-level-self-test
  DAMAGE level-without-exit 111
  SENTENCE "First-level actual exit-elevator trigger missing" RECORD)

# The death and mission timeout check (its option alone leaves no failure record). A mission
# countdown that never runs keeps the timed mission going.
modes_leftovers_emptied(death_leftovers death_timeout_menu_fixture)
morvath_self_check_test(death_timeout --death-timeout-self-test ${death_leftovers}
  REPORTS death_timeout_checks.json=modes/death_timeout_checks.json SIZE death_timeout_checks.json=123)
morvath_self_check_test(death_timeout_keeps_playing --death-timeout-self-test
  ENV MORVATH_PLANTED_FAULT=timeout-keeps-playing EXIT 1
  SENTENCE "Timeout failed to start normal living-player exit" NO_RECORD NO_GAMEDATA)
