# The devices checks run as the program (see CMakeLists.txt for morvath_self_check_test).

# The monitor and display check on a private X server (one 1920 x 1200 monitor); a window system
# that puts the windowed window off every monitor fails it.
morvath_self_check_test(monitor_display --monitor-display-self-test DISPLAY
  REPORTS monitor_display_checks.json=devices/monitor_display_checks.json SIZE monitor-options-preview.bmp=3080054)
morvath_self_check_test(monitor_display_window_off_monitors --monitor-display-self-test DISPLAY
  ENV MORVATH_PLANTED_FAULT=windowed-off-monitors EXIT 1 SENTENCE "Windowed mode escapes selected work area" NO_RECORD
  NO_GAMEDATA)

# The MSAA settings check; a settings file the game cannot read keeps the choice from persisting.
morvath_self_check_test(msaa_settings --msaa-settings-self-test
  REPORTS msaa_settings_checks.json=devices/msaa_settings_checks.json SIZE msaa-options-preview.bmp=3080054)
morvath_self_check_test(msaa_settings_not_persisted --msaa-settings-self-test
  DAMAGE unreadable-settings msaa_settings_fixture SENTENCE "MSAA setting did not persist" NO_RECORD)

# The performance display check; likewise for the performance display.
morvath_self_check_test(performance --performance-self-test
  REPORTS performance_checks.json=devices/performance_checks.json SIZE performance-preview.bmp=3080054)
morvath_self_check_test(performance_not_persisted --performance-self-test
  DAMAGE unreadable-settings performance_settings_fixture SENTENCE "Performance preference did not persist" NO_RECORD)

# The controller checks, on virtual pads of the program's own pad layer (SDL2's game controllers):
# remapping and rumble; the frame-rate chooser, controller settings, the three pad families and
# the Auto Mapper. The damage rows plant the faults these checks exist to catch.
morvath_self_check_test(controller_remap --controller-remap-self-test
  REPORTS controller_remap_rumble_checks.json=devices/controller_remap_rumble_checks.json
  SIZE controller-rumble-options.bmp=3080054 controller-remap-options.bmp=3080054)
morvath_self_check_test(controller_remap_wrong_swap --controller-remap-self-test
  ENV MORVATH_PLANTED_FAULT=remap-swaps-wrong-buttons
  SENTENCE "Duplicate binding did not swap fire/grenade" EXIT 1 NO_RECORD NO_GAMEDATA)
morvath_self_check_test(controller_remap_rumble_never_stops --controller-remap-self-test
  ENV MORVATH_PLANTED_FAULT=rumble-never-stops
  SENTENCE "Losing focus left motors running" EXIT 1 NO_RECORD NO_GAMEDATA)
morvath_self_check_test(controller_settings --controller-settings-self-test
  REPORTS controller_fps_map_checks.json=devices/controller_fps_map_checks.json
  SIZE owned-automap-preview.bmp=3080054 fps-options-preview.bmp=3080054 controller-options-preview.bmp=3080054)
morvath_self_check_test(controller_settings_family_ignored --controller-settings-self-test
  ENV MORVATH_PLANTED_FAULT=pad-family-ignored
  SENTENCE "Controller prompt family detection failed" EXIT 1 NO_RECORD NO_GAMEDATA)

# The controller prompts check: six previews in the two families' glyphs and the input switching
# through the game's window procedure. Its fixture folder is emptied when it starts, so a settings
# file an earlier run left there with Fire moved off the right trigger changes nothing.
morvath_self_check_test(controller_prompts --controller-prompts-self-test
  REPORTS controller_prompt_checks.json=devices/controller_prompt_checks.json
  SIZE xbox-prompts-preview.bmp=3080054 xbox-bindings-preview.bmp=3080054 xbox-briefing-preview.bmp=3080054
       playstation-prompts-preview.bmp=3080054 playstation-bindings-preview.bmp=3080054
       playstation-briefing-preview.bmp=3080054)
morvath_self_check_test(controller_prompts_stale_settings --controller-prompts-self-test
  PREPARE stale-fire-binding prompt_settings_fixture
  REPORTS controller_prompt_checks.json=devices/controller_prompt_checks.json NO_GAMEDATA)
morvath_self_check_test(controller_prompts_wrong_family --controller-prompts-self-test
  ENV MORVATH_PLANTED_FAULT=prompts-wrong-family
  SENTENCE "Remapped controller labels use wrong family" EXIT 1 NO_RECORD NO_GAMEDATA
  SIZE xbox-prompts-preview.bmp=3080054)

# Once under a private X server, as on a desktop.
morvath_self_check_test(controller_settings_xvfb --controller-settings-self-test
  REPORTS controller_fps_map_checks.json=devices/controller_fps_map_checks.json DISPLAY NO_GAMEDATA)
