# The photo checks run as the program (see CMakeLists.txt for morvath_self_check_test). Every run
# but the planted faults starts with a photo of the player's own in screenshots/ and proves the
# folder unchanged afterwards; the faults are planted through MORVATH_PLANTED_FAULT (no damage to a
# disc can reach the pixel rules; checks/photo/photo_checks.h names them).
set(photo_folders bash ${CMAKE_CURRENT_LIST_DIR}/photo_folders.sh $<TARGET_FILE:self_check_disc_edit>)

# Photo filters: the pixel rules, a preview per filter and the F key's cycle.
morvath_self_check_test(photo_filter --photo-filter-self-test
  REPORTS photo_filter_checks.json=photo/photo_filter_checks.json
  SIZE photo-filter-0-preview.bmp=3080054 photo-filter-3-preview.bmp=3080054 photo-filter-6-preview.bmp=3080054
  PREPARE player-photo VERIFY ${photo_folders} 0)
morvath_self_check_test(photo_filter_green_into_blue --photo-filter-self-test
  ENV MORVATH_PLANTED_FAULT=filter-green-into-blue EXIT 1
  SENTENCE "Phosphor did not lift dark detail or retain strong green" NO_RECORD NO_GAMEDATA)

# Photo mode on the first level: three photos in the check's own folder, none among the player's.
morvath_self_check_test(photo_mode --photo-mode-self-test
  REPORTS photo_mode_checks.json=photo/photo_mode_checks.json
  PREPARE player-photo VERIFY ${photo_folders} 3)
morvath_self_check_test(photo_mode_filter_clears_alpha --photo-mode-self-test
  ENV MORVATH_PLANTED_FAULT=filter-clears-alpha EXIT 1 SENTENCE "Filter wiped alpha channel" RECORD NO_GAMEDATA)

# Depth of field: the software rule, its keys, and the slider on a hidden window of its own (on a
# private X server, as a player's desktop would give it).
morvath_self_check_test(photo_dof --photo-dof-self-test
  REPORTS photo_dof_checks.json=photo/photo_dof_checks.json
  SIZE photo-dof-ui-preview.bmp=3080054 photo-dof-controller-preview.bmp=3080054
  PREPARE player-photo VERIFY ${photo_folders} 0 DISPLAY)
morvath_self_check_test(photo_dof_blurs_focus --photo-dof-self-test
  ENV MORVATH_PLANTED_FAULT=dof-blurs-focus EXIT 1 SENTENCE "Software DOF blurred focus subject" NO_RECORD NO_GAMEDATA)

# The co-op teammate marker: pure arithmetic on pictures of its own.
morvath_self_check_test(coop_marker --coop-marker-self-test
  REPORTS coop_marker_checks.json=photo/coop_marker_checks.json
  PREPARE player-photo VERIFY ${photo_folders} 0)
morvath_self_check_test(coop_marker_behind_scenery --coop-marker-self-test
  ENV MORVATH_PLANTED_FAULT=marker-behind-scenery EXIT 1
  SENTENCE "Teammate marker hidden by opaque background" NO_RECORD NO_GAMEDATA)
