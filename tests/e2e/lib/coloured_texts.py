"""The runs of text on a captured screen (tmux capture-pane -p -e) drawn in one foreground on
one of some backgrounds, parted by blanks.

usage: coloured_texts.py [--alnum] [--except REGEX] FG BG...
  FG, BG: SGR colour codes (30-37, 90-97; 40-47, 100-107)
  --alnum: only letters and digits count (a label, not what is drawn round it)
  --except: leave out the runs that match REGEX whole
"""
import re
import sys

args = sys.argv[1:]
alnum = "--alnum" in args
args = [a for a in args if a != "--alnum"]
left_out = None
if "--except" in args:
    i = args.index("--except")
    left_out = re.compile(args[i + 1])
    del args[i:i + 2]
fg_wanted = int(args[0])
bg_wanted = {int(a) for a in args[1:]}

found = []
for line in sys.stdin.read().split("\n"):
    fg = bg = None
    text = ""
    for part in re.split("(\x1b\\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            for code in [int(c) if c else 0 for c in part[2:-1].split(";")]:
                if code == 0:
                    fg = bg = None
                elif 30 <= code <= 37 or 90 <= code <= 97 or code == 39:
                    fg = code
                elif 40 <= code <= 47 or 100 <= code <= 107 or code == 49:
                    bg = code
            continue
        for ch in part:
            if fg == fg_wanted and bg in bg_wanted and (ch.isalnum() or not alnum):
                text += ch
            elif text:
                found.append(text)
                text = ""
    if text:
        found.append(text)
if left_out:
    found = [t for t in found if not left_out.fullmatch(t)]
print(" ".join(found))
