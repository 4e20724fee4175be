#!/usr/bin/env python3
"""scripts/with-xvfb.sh: the command meets a server that answers, on a display of its own even
beside other copies; the server is gone afterwards, also when the script is stopped by a signal;
a failed command's status comes back with its display, the server's state and the kept log.
Exit code 77 (skipped) without Xvfb or xdpyinfo, unless MORVATH_REQUIRE_GL is set."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "with-xvfb.sh"

# Inside the command: its display, the server (the Xvfb beside it, a child of the script) and
# whether that server answers.
REPORT = 'echo "display=$DISPLAY server=$(pgrep -P $PPID -x Xvfb)"; xdpyinfo >/dev/null && echo answers'


def run(*command, **kwargs):
    return subprocess.run(["bash", str(SCRIPT), *command], capture_output=True, text=True, timeout=120, **kwargs)


def report_of(text):
    match = re.search(r"display=(:\d+) server=(\d+)", text)
    assert match, text
    return match.group(1), int(match.group(2))


def running(pid):
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, IndexError):
        return False
    return state != "Z"


class WithXvfb(unittest.TestCase):
    def test_the_command_meets_an_answering_server_that_is_stopped_afterwards(self):
        result = run("--screen", "640x480x24", "--", "sh", "-c", REPORT + "; xdpyinfo | grep dimensions")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("answers", result.stdout)
        self.assertIn("640x480 pixels", result.stdout)
        _, server = report_of(result.stdout)
        self.assertFalse(running(server), "the server outlived the command")

    def test_copies_side_by_side_each_get_a_display_of_their_own(self):
        copies = [subprocess.Popen(["bash", str(SCRIPT), "sh", "-c", REPORT + "; sleep 2"], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True) for _ in range(8)]
        outputs = [copy.communicate(timeout=120) for copy in copies]
        for copy, (out, err) in zip(copies, outputs):
            self.assertEqual(copy.returncode, 0, err)
            self.assertIn("answers", out)
        displays = [report_of(out)[0] for out, _ in outputs]
        self.assertEqual(len(set(displays)), len(displays), displays)

    def test_a_failed_command_keeps_its_status_and_the_servers_log(self):
        result = run("sh", "-c", REPORT + "; exit 3")
        self.assertEqual(result.returncode, 3)
        display, server = report_of(result.stdout)
        self.assertIn(f"sh failed (exit status 3) on DISPLAY={display}, whose Xvfb (pid {server}) was still running",
                      result.stderr)
        log = re.search(r"its log, (\S+):", result.stderr).group(1)
        self.assertTrue(Path(log).is_file(), result.stderr)
        os.remove(log)
        self.assertFalse(running(server))

    def test_a_signal_stops_the_command_and_the_server(self):
        script = subprocess.Popen(["bash", str(SCRIPT), "sh", "-c", REPORT + "; echo command=$$; exec sleep 600"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            lines = "".join(script.stdout.readline() for _ in range(3))
        finally:
            script.send_signal(signal.SIGTERM)
            status = script.wait(timeout=30)
            script.stdout.close()
        self.assertEqual(status, 143)
        _, server = report_of(lines)
        command = int(re.search(r"command=(\d+)", lines).group(1))
        self.assertFalse(running(server), "the server outlived the script")
        for _ in range(50):
            if not running(command):
                break
            time.sleep(0.1)
        self.assertFalse(running(command), "the command outlived the script")
        message = script.stderr.read()
        script.stderr.close()
        self.assertIn("with-xvfb.sh: stopped by SIGTERM while running sh", message)
        log = re.search(r"the server's log, (\S+)", message).group(1)
        self.assertTrue(Path(log).is_file(), message)
        os.remove(log)

    def test_sourced_it_starts_several_servers_and_stops_them(self):
        body = f"""set -euo pipefail
source {SCRIPT}
pids=()
trap 'xvfb_stop "${{pids[@]}}"' EXIT
xvfb_start "$1/one.log"; one=$xvfb_display; one_pid=$xvfb_pid; pids+=("$xvfb_pid")
xvfb_start "$1/two.log" 800x600x24; two=$xvfb_display; two_pid=$xvfb_pid; pids+=("$xvfb_pid")
xdpyinfo -display "$one" >/dev/null
xdpyinfo -display "$two" >"$1/two.txt"
grep -q "800x600 pixels" "$1/two.txt"
echo "$one $two $one_pid $two_pid"
xvfb_stop "$one_pid" "$two_pid"
"""
        folder = Path(os.environ.get("TMPDIR", "/tmp")) / f"with-xvfb-test-{os.getpid()}"
        folder.mkdir()
        try:
            result = subprocess.run(["bash", "-c", body, "sourced", str(folder)], capture_output=True, text=True,
                                    timeout=120)
        finally:
            shutil.rmtree(folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        one, two, one_pid, two_pid = result.stdout.split()
        self.assertNotEqual(one, two)
        self.assertFalse(running(int(one_pid)) or running(int(two_pid)))


if __name__ == "__main__":
    if not (shutil.which("Xvfb") and shutil.which("xdpyinfo")):
        if os.environ.get("MORVATH_REQUIRE_GL"):
            sys.exit("FAILED: Xvfb or xdpyinfo is not installed")
        print("skipped: Xvfb or xdpyinfo is not installed")
        sys.exit(77)
    unittest.main()
