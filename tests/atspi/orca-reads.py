#!/usr/bin/python3
# The Orca screen reader (speech and braille off, its presentation read from
# its debug log) presents the real program's button as it gets the focus, and
# the error box with its whole text when the box opens; the box is brought
# about by a failing allocation at the press, and Cancel ends the program.
#   orca-reads.py PROGRAM FAILING_ALLOCATION_MODULE
import os
import subprocess
import sys
import time
import tty

import pyatspi

PROGRAM, FAILING = sys.argv[1], sys.argv[2]
# Orca writes its debug log through a buffer that it empties only when full,
# unless the file is a terminal: the log goes to a pseudo-terminal (raw, so
# that it passes unchanged) and is read from its other end as it comes.
MASTER, SLAVE = os.openpty()
tty.setraw(SLAVE)
os.set_blocking(MASTER, False)
LOG = os.ttyname(SLAVE)
received = []
BOX_LINES = ['Out of system resources: no memory for a bitmap of 597 x 100.',
             'Press OK to ignore and risk data corruption.', 'Press Cancel to kill the program.']


def log():
    while True:
        try:
            chunk = os.read(MASTER, 65536)
        except BlockingIOError:
            break
        if not chunk:
            break
        received.append(chunk)
    return b''.join(received).decode(errors='replace').replace('\r\n', '\n')


def wait_for(pred, what, seconds=90):
    # The limit is only against a hang: each step waits for what it names.
    end = time.monotonic() + seconds
    while not pred():
        if time.monotonic() > end or orca.poll() is not None:
            print('FAIL: waiting for', what, '(orca %s)' % ('ended' if orca.poll() is not None else 'running'))
            open('/tmp/a11yrun/orca-test.log', 'w').write(log())
            stop()
            sys.exit(1)
        time.sleep(0.05)


def stop():
    for p in (program, orca):
        if p is not None and p.poll() is None:
            p.kill()
            p.wait()


def spoken():
    # The text of every SPEECH OUTPUT entry, its continuation lines joined.
    out, current = [], None
    for line in log().splitlines():
        if ' - SPEECH OUTPUT: ' in line:
            current = [line.split(' - SPEECH OUTPUT: ', 1)[1]]
            out.append(current)
        elif current is not None and line.startswith(' ' * 18):
            current.append(line.strip())
        else:
            current = None
    return ['\n'.join(c) for c in out]


def said(text):
    return any(text in s for s in spoken())


def dialog():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == 'sky':
            for w in a:
                if w is not None and w.getRoleName() == 'dialog':
                    return w
    return None


def button(name):
    for a in pyatspi.Registry.getDesktop(0):
        if a is None or a.name != 'sky':
            continue
        for w in a:
            for c in w:
                if c is not None and c.getRoleName() == 'push button' and c.name == name:
                    return c
    return None


program = None
orca = subprocess.Popen(['orca', '--disable', 'speech', '--disable', 'braille', '--debug-file', LOG],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# Listening once it has heard an event: its own arrival on the desktop.
wait_for(lambda: 'EVENT MANAGER: object:children-changed:add for [desktop frame | main] in None (0, 0, [application | orca])' in log(),
         'Orca to listen')
program = subprocess.Popen([PROGRAM], env=dict(os.environ, LD_PRELOAD=FAILING, SKY_TEST_FAIL_BYTES=str(597 * 100 * 4)))
wait_for(lambda: said('Button1 push button'), 'Orca to present "Button1 push button"')
b = button('Button1')
if b is None or not b.queryAction().doAction(0):
    print('FAIL: Button1 could not be pressed')
    stop()
    sys.exit(1)
# Openbox, loaded, now and then leaves a new dialog without the focus; a user
# would click it: so does the test, through the window manager.
wait_for(lambda: log() is not None and subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^sky$'],
                                                     capture_output=True).returncode == 0, 'the box on the screen')
box = dialog()
if box is not None and not box.getState().contains(pyatspi.STATE_ACTIVE):
    subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^sky$', 'windowactivate', '%1'], capture_output=True)
wait_for(lambda: any(all(line in s for line in BOX_LINES) for s in spoken()), "Orca to present the error box's text")
wait_for(lambda: said('OK push button'), 'Orca to present the focused OK')
cancel = button('Cancel')
if cancel is None or not cancel.queryAction().doAction(0):
    print('FAIL: Cancel could not be pressed')
    stop()
    sys.exit(1)
wait_for(lambda: log() is not None and program.poll() is not None, 'the program to end')
code = program.returncode
stop()
print('Orca said:', *spoken(), sep='\n  ')
sys.exit(0 if code == 1 else 1)
