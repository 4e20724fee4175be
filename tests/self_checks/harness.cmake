# The program's built-in diagnostics run as the program (see CMakeLists.txt for
# morvath_self_check_test).

# The exploration check on the first level, and on another level given with --level, whose name
# the report then carries.
morvath_self_check_test(exploration --self-test
  REPORTS exploration_checks.json=harness/exploration_checks.json SIZE exploration-preview.bmp=3080054)
morvath_self_check_test(exploration_other_level --self-test --level GameData/PS1/CD/SECT11/L122LEV.MAP
  MATCH "exploration_checks.json=^  \"original_level\": \"L122LEV.MAP\",$" NO_GAMEDATA)
morvath_self_check_test(exploration_faceless_level --self-test
  DAMAGE faceless-level 111 SENTENCE "No display geometry loaded" RECORD)

# The render benchmark with its culling verification, and the audio device check; an audio
# device that cannot start fails the latter.
morvath_self_check_test(render_benchmark --render-benchmark --verify-view-culling
  MATCH "render_performance.json=^  \"status\": \"measured\",$" "render_performance.json=^  \"frames\": 90,$")
morvath_self_check_test(render_benchmark_missing_level --render-benchmark
  DAMAGE remove GameData/PS1/CD/SECT11/L111LEV.MAP SENTENCE "Cannot open @ROOT@/GameData/PS1/CD/SECT11/L111LEV.MAP"
  RECORD)
morvath_self_check_test(audio_device --audio-device-self-test
  MATCH "render_performance.json=^  \"frames\": 90,$" EXISTS audio_device_status.json)
morvath_self_check_test(audio_device_unavailable --audio-device-self-test
  ENV SDL_AUDIODRIVER=no-such-driver EXIT 1 SENTENCE "Cannot start WASAPI output device" RECORD NO_GAMEDATA)

# The replay check: a recorded replay plays whole; one of a single step fails (alone, the check
# leaves no failure record: its sentence goes to standard error).
morvath_self_check_test(check_replay --check-replay replays/walk.qxr PREPARE recorded-replay 90 replays/walk.qxr)
morvath_self_check_test(check_replay_one_frame --check-replay replays/one.qxr
  DAMAGE recorded-replay 90 replays/one.qxr cut SENTENCE "Replay has only one frame" NO_RECORD)

# The co-op network check with the transport program beside the game (fixed loopback ports).
morvath_self_check_test(coop_network --coop-network-self-test
  REPORTS coop_network_checks.json=harness/coop_network_checks.json LOCK coop_network_ports)
morvath_self_check_test(coop_network_no_transport --coop-network-self-test
  DAMAGE remove decompilation/cpp/build/MorvathCoopTransport SENTENCE "Co-op secure host setup failed"
  NO_RECORD LOCK coop_network_ports)
