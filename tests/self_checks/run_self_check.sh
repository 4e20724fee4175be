#!/usr/bin/env bash
# Runs one self-check command as the real game program on a fresh installation and checks what it
# leaves behind. The installation is <work>/<name>: a copy of the fixture disc's GameData (or, with
# --gamedata, the player's own installation that $MORVATH_GAMEDATA names, linked, never copied or
# changed), and the build's program folder linked in at decompilation/cpp/build, where the game
# finds its root four components up. What the run leaves stays there for a person to read:
# decompilation/reports, stdout.txt, stderr.txt and exit-code.txt (the copied disc and the
# program are removed again when the run passes).
#
# Usage: run_self_check.sh --name N --work DIR --programs DIR (--fixture DIR | --gamedata)
#          [--edit-tool PROGRAM] [--edit 'KIND ARG...']... [--env VAR=VALUE]... [--display]
#          [--exit CODE] [--report FILE=EXPECTED]... [--exists FILE]... [--match FILE=REGEX]...
#          [--size FILE=BYTES]...
#          [--sentence TEXT] [--record | --no-record] [--verify COMMAND] -- OPTION [ARGUMENT...]
#
#   --report    the report decompilation/reports/FILE equals the file EXPECTED byte for byte
#   --exists    the report exists and is not empty
#   --match     the report holds a line matching the extended regular expression REGEX
#   --size      the report is exactly BYTES long
#   --edit      one change to the installation before the run: "remove PATH", "truncate PATH BYTES",
#               "write PATH TEXT" (PATH relative to the installation), or a kind of the edit tool,
#               run as "PROGRAM <installation> KIND ARG..." (a damage, or a file the command reads;
#               with --gamedata GameData is the player's own: an edit must stay out of it)
#   --sentence  the failure's sentence: a whole line of standard error (@ROOT@ in it stands for the
#               installation's folder)
#   --record    the failure record holds it: exploration_checks.json is {"status":"failed"} and
#               exploration-error.txt the sentence; --no-record: no failure record was written
#   --verify    COMMAND <installation> must exit 0 (a check of its own on the reports)
#   --display   runs under a private X server (scripts/with-xvfb.sh) for commands that open a hidden window
# Exit code 77: skipped (--gamedata with MORVATH_GAMEDATA unset).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

name="" work="" programs="" fixture="" gamedata=0 edit_tool="" display=0 expected_exit=0
sentence="" record="" verify=""
edits=() envs=() reports=() exists=() matches=() sizes=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --name) name=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --fixture) fixture=$2; shift 2 ;;
    --gamedata) gamedata=1; shift ;;
    --edit-tool) edit_tool=$2; shift 2 ;;
    --edit) edits+=("$2"); shift 2 ;;
    --env) envs+=("$2"); shift 2 ;;
    --display) display=1; shift ;;
    --exit) expected_exit=$2; shift 2 ;;
    --report) reports+=("$2"); shift 2 ;;
    --exists) exists+=("$2"); shift 2 ;;
    --match) matches+=("$2"); shift 2 ;;
    --size) sizes+=("$2"); shift 2 ;;
    --sentence) sentence=$2; shift 2 ;;
    --record) record=yes; shift ;;
    --no-record) record=no; shift ;;
    --verify) verify=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "run_self_check.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $name && -n $work && -n $programs && $# -gt 0 ]] || { echo "run_self_check.sh: missing arguments" >&2; exit 2; }
[[ $name =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "run_self_check.sh: bad name $name" >&2; exit 2; }

if [[ $gamedata == 1 ]]; then
  if [[ -z ${MORVATH_GAMEDATA:-} ]]; then
    echo "SKIPPED: MORVATH_GAMEDATA names no installation"
    exit 77
  fi
  source_data=$MORVATH_GAMEDATA/GameData
  [[ -d $source_data ]] || { echo "FAILED: $source_data is no folder"; exit 1; }
else
  source_data=$fixture/GameData
  [[ -d $source_data ]] || { echo "FAILED: the fixture disc $source_data is missing"; exit 1; }
fi

root=$work/$name
reports_dir=$root/decompilation/reports
rm -rf -- "$root"
mkdir -p "$root/decompilation/cpp" || exit 1

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The disc: the player's linked as it is, the fixture disc copied so an edit touches only this run.
if [[ $gamedata == 1 ]]; then
  ln -s "$(cd "$source_data" && pwd)" "$root/GameData"
else
  cp -R "$source_data" "$root/GameData" || exit 1
fi
# The programs hard-linked where they would be installed (a copy where links cannot be made): the
# game resolves its own path, so a symbolic link would give it the build's folder as its root.
cp -Rl "$programs" "$root/decompilation/cpp/build" 2>/dev/null || cp -R "$programs" "$root/decompilation/cpp/build" || exit 1

for edit in "${edits[@]}"; do
  read -r -a words <<<"$edit"
  case ${words[0]} in
    remove) rm -rf -- "${root:?}/${words[1]}" ;;
    truncate) truncate -s "${words[2]}" -- "$root/${words[1]}" ;;
    write) printf '%s' "${edit#write "${words[1]}" }" >"$root/${words[1]}" ;;
    *)
      [[ -n $edit_tool ]] || { echo "FAILED: no edit tool for $edit"; exit 1; }
      "$edit_tool" "$root" "${words[@]}" || { echo "FAILED: the edit '$edit' could not be made"; exit 1; }
      ;;
  esac
done

runner=()
# A private X server that picks its own display number, so runs side by side never share one.
[[ $display == 1 ]] && runner=(bash "$here/../../scripts/with-xvfb.sh" --screen 1920x1200x24 --log "$root/xvfb.log" --)
code=0
(
  cd "$root" || exit 1
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  [[ $display == 1 ]] || export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
  # SDL's own libraries keep a few blocks for the life of the process.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}:detect_leaks=0
  for assignment in "${envs[@]}"; do export "${assignment?}"; done
  exec "${runner[@]}" "$root/decompilation/cpp/build/kelvarin" "$@"
) >"$root/stdout.txt" 2>"$root/stderr.txt" || code=$?
echo "$code" >"$root/exit-code.txt"

[[ $code == "$expected_exit" ]] || fail "exit code $code, expected $expected_exit"
for entry in "${reports[@]}"; do
  file=${entry%%=*} expected=${entry#*=}
  if [[ ! -f $reports_dir/$file ]]; then
    fail "no report $file"
  elif ! cmp -s "$reports_dir/$file" "$expected"; then
    fail "report $file differs from $expected:"
    diff <(cat -A "$expected") <(cat -A "$reports_dir/$file") | head -n 20
  fi
done
for file in "${exists[@]}"; do
  [[ -s $reports_dir/$file ]] || fail "no report $file"
done
for entry in "${sizes[@]}"; do
  file=${entry%%=*} bytes=${entry#*=}
  size=$(stat -c %s "$reports_dir/$file" 2>/dev/null || echo none)
  [[ $size == "$bytes" ]] || fail "report $file has $size bytes, not $bytes"
done
for entry in "${matches[@]}"; do
  file=${entry%%=*} regex=${entry#*=}
  grep -Eq -- "$regex" "$reports_dir/$file" 2>/dev/null || fail "report $file holds no line matching $regex"
done
sentence=${sentence//@ROOT@/$root}
if [[ -n $sentence ]]; then
  grep -Fxq -- "$sentence" "$root/stderr.txt" || fail "standard error does not hold the sentence: $sentence"
fi
case $record in
  yes)
    [[ $(cat "$reports_dir/exploration_checks.json" 2>/dev/null) == '{"status":"failed"}' ]] &&
      [[ $(tail -c 1 "$reports_dir/exploration_checks.json" | od -An -c | tr -d ' ') == '\n' ]] ||
      fail "no failure record in exploration_checks.json"
    if [[ -n $sentence && $(cat "$reports_dir/exploration-error.txt" 2>/dev/null; echo .) != "$sentence." ]]; then
      fail "exploration-error.txt does not hold exactly the sentence"
    fi
    ;;
  no)
    grep -q '"failed"' "$reports_dir/exploration_checks.json" 2>/dev/null && fail "a failure record was written"
    [[ -e $reports_dir/exploration-error.txt ]] && fail "exploration-error.txt was written"
    ;;
esac
if [[ -n $verify ]]; then
  $verify "$root" || fail "$verify found a fault"
fi

if [[ $failures -gt 0 ]]; then
  echo "--- kelvarin $* (exit code $code) in $root"
  echo "--- standard error (last lines):"
  tail -n 20 "$root/stderr.txt"
  echo "--- reports:"
  ls -l "$reports_dir" 2>/dev/null
  exit 1
fi
rm -rf -- "$root/GameData" "$root/decompilation/cpp"
echo "passed: kelvarin $*; reports in $reports_dir"
exit 0
