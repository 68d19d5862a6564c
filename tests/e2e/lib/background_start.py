"""wayplan started in the background of a job-control shell on a pseudo-terminal that answers the
program's questions as a terminal does. The program must stop before it asks anything, so that
no answer reaches the shell, and run once brought to the foreground; with SIGTTIN ignored it
cannot be stopped and must say why and end with 69. Prints one line per case; exits 1 when a
case fails.

usage: background_start.py WAYPLAN WORLD-DIR WORK-DIR
"""
import os
import pty
import re
import select
import shutil
import sys
import time

WAYPLAN, WORLD, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
PROMPT = b"SHELL> "
# The primary device attributes query and the answer of a VT220 with sixel, as in a terminal.
DEVICE_ATTRIBUTES = b"\x1b[c"
ANSWER = b"\x1b[?62;4c"
failures = 0


class Terminal:
    """The pseudo-terminal's far side: what the shell and the program write, and the answers."""

    def __init__(self, workdir):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(workdir)
            env = {"PATH": "/usr/bin:/bin", "HOME": workdir, "TERM": "xterm",
                   "LANG": "C.UTF-8", "PS1": PROMPT.decode(), "HISTFILE": "/dev/null",
                   "WAYPLAN_MOUSE": "off"}
            os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
        self.output = b""
        self.answered = 0
        self.queries_seen = 0

    def pump(self, seconds):
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            ready = select.select([self.fd], [], [], left)[0]
            if not ready:
                return
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk
            # Answered as soon as it is asked, as a terminal would, whoever is reading.
            while self.queries_seen < self.output.count(DEVICE_ATTRIBUTES):
                self.queries_seen += 1
                os.write(self.fd, ANSWER)
                self.answered += 1

    def wait_for(self, text, seconds=10, since=0):
        end = time.time() + seconds
        while time.time() < end:
            if text in self.output[since:]:
                return True
            self.pump(0.05)
        return False

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def fail(case, why, term):
    global failures
    failures += 1
    print(f"FAIL [{case}]: {why}")
    print("---- output ----")
    print(term.output.decode("utf-8", "replace")[-3000:])
    print("----------------")


def fresh_world(name):
    workdir = os.path.join(WORK, name)
    shutil.copytree(WORLD, workdir)
    return workdir


def background_then_foreground():
    case = "started in the background, then fg"
    term = Terminal(fresh_world("background"))
    try:
        if not term.wait_for(PROMPT):
            return fail(case, "no prompt", term)
        start = len(term.output)
        term.send(f"'{WAYPLAN}' --terminal &\n".encode())
        term.pump(1.5)
        term.send(b"\n")  # the shell tells of a stopped job before its next prompt
        if not term.wait_for(b"Stopped", 10, start):
            return fail(case, "the job did not stop in the background", term)
        term.pump(1.0)
        stopped = term.output[start:]
        if DEVICE_ATTRIBUTES in stopped or b"\x1b[?1049h" in stopped:
            return fail(case, "the program asked or set a mode while in the background", term)
        start = len(term.output)
        term.send(b"fg\n")
        if not term.wait_for(b"W A Y P L A N", 10, start):
            return fail(case, "no title once in the foreground", term)
        if term.answered == 0:
            return fail(case, "the program asked the terminal nothing in the foreground", term)
        term.pump(1.0)
        term.send(b"\x03")  # Ctrl-C in raw mode: the break
        if not term.wait_for(PROMPT, 10, start):
            return fail(case, "no prompt after the break", term)
        start = len(term.output)
        term.send(b"echo rc=$?\n")
        if not term.wait_for(b"rc=", 10, start):
            return fail(case, "no exit status", term)
        term.pump(0.5)
        after = term.output[start:].decode("utf-8", "replace")
        status = re.search(r"rc=(\d+)", after)
        if not status or status.group(1) != "255":
            return fail(case, f"exit status {status.group(1) if status else '?'}, expected 255",
                        term)
        shell = term.output.decode("utf-8", "replace")
        for sign in ("command not found", "62;4c", "No such job", "syntax error"):
            if sign in shell.split("W A Y P L A N")[0] or sign in after:
                return fail(case, f"an answer reached the shell ({sign!r})", term)
        print(f"ok [{case}]")
    finally:
        term.close()


def background_cannot_stop():
    case = "started in the background with SIGTTIN ignored"
    term = Terminal(fresh_world("ignored"))
    try:
        if not term.wait_for(PROMPT):
            return fail(case, "no prompt", term)
        start = len(term.output)
        term.send(f"(trap '' TTIN; exec '{WAYPLAN}' --terminal) & wait $!; echo rc=$?\n".encode())
        if not term.wait_for(b"rc=", 10, start):
            return fail(case, "the program did not end", term)
        term.pump(0.5)
        out = term.output[start:].decode("utf-8", "replace")
        status = re.search(r"rc=(\d+)", out)
        if not status or status.group(1) != "69":
            return fail(case, f"exit status {status.group(1) if status else '?'}, expected 69",
                        term)
        if "cannot be stopped to wait for the foreground" not in out.replace("\r\n", " "):
            return fail(case, "no line saying why", term)
        if DEVICE_ATTRIBUTES in term.output[start:]:
            return fail(case, "the program asked the terminal from the background", term)
        print(f"ok [{case}]")
    finally:
        term.close()


background_then_foreground()
background_cannot_stop()
sys.exit(1 if failures else 0)
