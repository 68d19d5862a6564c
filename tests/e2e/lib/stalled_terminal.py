"""wayplan on a pseudo-terminal that stops reading: the program is made to draw until its write
blocks, then a signal is sent or Ctrl-C typed (C-c). Prints one line per case; exits 1 when a case fails.

usage: stalled_terminal.py WAYPLAN WORLD-DIR WORK-DIR SIGNAL=CODE...
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

WAYPLAN, WORLD, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
CASES = [(name, int(code)) for name, code in (a.split("=") for a in sys.argv[4:])]
ENTER, LEAVE = b"\x1b[?1049h", b"\x1b[?1049l"


def set_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def read_available(fd, wait=0.0):
    out = b""
    while select.select([fd], [], [], wait)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        wait = 0.0
    return out


def pending_output(fd):
    """The bytes the program has written that the terminal has not read yet."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def run_case(name, expected):
    folder = os.path.join(WORK, f"stalled-{name}")
    os.makedirs(folder)
    for f in ("wayplan.cfg", "airports.txt", "scenery.bgl"):
        shutil.copy(os.path.join(WORLD, f), folder)
    master, slave = pty.openpty()
    set_size(master, 80, 25)
    before = termios.tcgetattr(slave)
    env = dict(os.environ, TERM="xterm-256color", WAYPLAN_MOUSE="off", WAYPLAN_GRAPHICS="text")

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    proc = subprocess.Popen([WAYPLAN, "--terminal"], cwd=folder, env=env, stdin=slave,
                            stdout=slave, stderr=slave, preexec_fn=own_terminal)
    output = b""
    deadline = time.monotonic() + 20
    while b"Departure Airport ID" not in output and time.monotonic() < deadline:
        output += read_available(master, 0.1)
    if b"Departure Airport ID" not in output:
        proc.kill()
        return f"{name}: the selection screen never came"
    # From here on nothing is read: every size change draws the whole screen anew until the
    # terminal's buffer is full and the write blocks.
    # The write waits for room once a size change draws nothing more.
    blocked = False
    deadline = time.monotonic() + 20
    size = 0
    pending = -1
    while time.monotonic() < deadline:
        set_size(master, 80 + size % 2, 25)
        size += 1
        time.sleep(0.05)
        now = pending_output(master)
        if now > 2048 and now == pending:
            blocked = True
            break
        pending = now
    if not blocked:
        proc.kill()
        return f"{name}: the write never blocked"
    sent = time.monotonic()
    if name == "C-c":
        os.write(master, b"\x03")
    else:
        os.kill(proc.pid, getattr(signal, "SIG" + name))
    try:
        code = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return f"{name}: did not end within 10 s of the signal while its write was blocked"
    took = time.monotonic() - sent
    problems = []
    if code != expected:
        problems.append(f"exit code {code}, expected {expected}")
    if termios.tcgetattr(slave) != before:
        problems.append("the terminal modes were not restored")
    rest = output + read_available(master, 0.2)
    if rest.rfind(LEAVE) < rest.rfind(ENTER):
        problems.append("the alternate screen was not left")
    os.close(master)
    os.close(slave)
    verdict = "; ".join(problems) if problems else "ok"
    return f"{name}: {verdict} (ended {took * 1000:.0f} ms after the signal)"


failed = False
for case_name, case_code in CASES:
    line = run_case(case_name, case_code)
    print(line)
    failed = failed or not line.split(": ", 1)[1].startswith("ok")
sys.exit(1 if failed else 0)
