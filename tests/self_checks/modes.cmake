# The modes checks run as the program (see CMakeLists.txt for morvath_self_check_test).

# Each campaign-end check empties its private folders below the reports when it starts: what an
# earlier run left in one of them (the edit leftover-files) is gone afterwards.
function(modes_leftovers_emptied variable folder)
  set(${variable} PREPARE leftover-files ${folder}
      VERIFY bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/verify_folder_emptied.sh ${folder} PARENT_SCOPE)
endfunction()

# The password check's round trips catch a decoder one mission out; the mission threshold check
# catches a mission that passes only above its threshold. (Their passing runs need the fixture
# disc's whole campaign.)
morvath_self_check_test(password_wrong_level --password-self-test
  ENV MORVATH_PLANTED_FAULT=password-wrong-level EXIT 1
  SENTENCE "Original password did not restore packed state" RECORD NO_GAMEDATA)
morvath_self_check_test(mission_threshold_off_by_one --mission-threshold-self-test
  ENV MORVATH_PLANTED_FAULT=pass-threshold-off-by-one EXIT 1
  SENTENCE "Original assessment boundary differs" RECORD NO_GAMEDATA)

# The death and mission timeout check (its option alone leaves no failure record). A mission
# countdown that never runs keeps the timed mission going.
modes_leftovers_emptied(death_leftovers death_timeout_menu_fixture)
morvath_self_check_test(death_timeout --death-timeout-self-test ${death_leftovers}
  REPORTS death_timeout_checks.json=modes/death_timeout_checks.json SIZE death_timeout_checks.json=123)
morvath_self_check_test(death_timeout_keeps_playing --death-timeout-self-test
  ENV MORVATH_PLANTED_FAULT=timeout-keeps-playing EXIT 1
  SENTENCE "Timeout failed to start normal living-player exit" NO_RECORD NO_GAMEDATA)
