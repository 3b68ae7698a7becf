#!/usr/bin/python3
# A real AT-SPI 2 client (pyatspi) reads and presses the real program on its
# desktop: the tree, roles, names, states and extents against the window's real
# place, the button's action painting the scene, focus and window events, the
# error box's dialog, text and buttons (the box is brought about by a failing
# allocation), and requests from a bad or late client answered with errors.
#   atspi-client.py PROGRAM FAILING_ALLOCATION_MODULE|none
import os
import subprocess
import sys

from atspi_support import STORE_BYTES, Events, answer_error_box, application, check_bad_calls, check_form, extents
from atspi_support import serve_bus, states
from client_support import check, failures, wait_until, x11_geometry, x11_window
from client_support import x11_pixel as pixel
import pyatspi

PROGRAM, FAILING = sys.argv[1], sys.argv[2]


def pump_until(pred, what, seconds=60):
    # Serves the events as they come; a hang ends the run.
    return wait_until(pred, what, seconds, serve_bus) or finish()


def finish():
    if failures:
        print('events heard:', events.heard, flush=True)
    program.kill() if program.poll() is None else None
    print('failures:', len(failures), flush=True)
    sys.exit(1 if failures else 0)


def window_geometry():
    # The client area's place on the screen.
    win = x11_window()
    return x11_geometry(win) if win else None


def activate_if_left_inactive(box):
    # Openbox, loaded, now and then leaves a new dialog without the focus; a
    # user would click it: so does the test, through the window manager.
    pump_until(lambda: subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^sky$'],
                                      capture_output=True).returncode == 0, 'the box on the screen')
    if 'active' not in states(box):
        subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^sky$', 'windowactivate', '%1'],
                       capture_output=True)


events = Events('object:state-changed:focused', 'window:activate', 'window:deactivate', 'object:children-changed')
# The window manager first, so that the window gets the focus when it maps.
pump_until(lambda: subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], capture_output=True,
                                  text=True).stdout.find('window id') >= 0, 'the window manager')
env = dict(os.environ)
if FAILING != 'none':
    env.update(LD_PRELOAD=FAILING, SKY_TEST_FAIL_BYTES=str(STORE_BYTES), SKY_TEST_FAIL_COUNT='2')
program = subprocess.Popen([PROGRAM], env=env)

app = pump_until(application, 'the application on the desktop')
frame, button, canvas = check_form(app, events, pump_until, check, finish)

# Extents where the window really is, in screen and in window coordinates.
geometry = pump_until(window_geometry, 'the window')
x, y = geometry[0], geometry[1]
check(extents(frame) == geometry, 'frame extents %s, window at %s' % (extents(frame), geometry))
check(extents(button) == (x + 15, y + 424, 75, 25), 'button extents %s' % (extents(button),))
check(extents(button, pyatspi.WINDOW_COORDS) == (15, 424, 75, 25), 'button window extents')
check(extents(canvas) == (x + 15, y + 9, 597, 400), 'canvas extents %s' % (extents(canvas),))
# Moved by the window manager, the window's extents follow it.
ids = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Form1$'], capture_output=True,
                     text=True).stdout.split()
subprocess.run(['xdotool', 'windowmove', ids[0], '120', '90'])
moved = pump_until(lambda: (lambda g: g if g and g[:2] != (x, y) else None)(window_geometry()), 'the window to move')
pump_until(lambda: extents(frame) == moved, 'the frame extents %s at the window %s' % (extents(frame), moved))
x, y = moved[0], moved[1]
check(extents(button) == (x + 15, y + 424, 75, 25), 'button extents after the move %s' % (extents(button),))
action = button.queryAction()
check(action.nActions == 1 and action.getName(0) == 'click', 'the one action "click"')
component = button.queryComponent()
check(component.getPosition(pyatspi.DESKTOP_COORDS) == (x + 15, y + 424),
      'button position %s' % (component.getPosition(pyatspi.DESKTOP_COORDS),))
check(component.contains(x + 15, y + 424, pyatspi.DESKTOP_COORDS) and
      not component.contains(x + 14, y + 424, pyatspi.DESKTOP_COORDS), 'the button contains its own points alone')

check_bad_calls(program, button, check)

if FAILING == 'none':  # no allocation can be made to fail: the press paints, and no box opens
    check(action.doAction(0), 'DoAction answered true')
    pump_until(lambda: pixel(x + 35, y + 389) == '0000FF', 'the sky after the press')
    finish()

# The action presses (a point of the sky away from where the box opens) and
# the error box opens over the window.
check(pixel(x + 35, y + 389) == 'F0F0F0', 'the paint box before the press: ' + pixel(x + 35, y + 389))
answer_error_box(app, action, program, events, pump_until, check, lambda: pixel(x + 35, y + 389) == '0000FF',
                 activate_if_left_inactive)
finish()
