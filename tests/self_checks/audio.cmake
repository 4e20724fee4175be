# The audio checks run as the program (see CMakeLists.txt for morvath_self_check_test).

# The spatial audio block: the spatial, mixer and ambient mixer checks on the first level's
# sounds and the headphone setting's round trip; the mixer check's paced tracker recording
# (300 chunks of 1470 stereo frames) and report beside it. A permanent bank without the
# diagnostic sound or the tracker's ping fails the mixer check.
morvath_self_check_test(spatial_audio --spatial-audio-self-test
  REPORTS spatial_audio_checks.json=audio/spatial_audio_checks.json
          tracker_audio_checks.json=audio/tracker_audio_checks.json
  SIZE motion-tracker-paced.wav=1764044)
morvath_self_check_test(spatial_audio_no_diagnostic_sound --spatial-audio-self-test
  DAMAGE empty-permanent-sound 13 SENTENCE "Missing audio sample for mixer test" NO_RECORD)
morvath_self_check_test(spatial_audio_no_tracker_ping --spatial-audio-self-test
  DAMAGE empty-permanent-sound 22 SENTENCE "Missing tracker ping sample" NO_RECORD)
