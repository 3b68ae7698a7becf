#!/usr/bin/python3
# A real AT-SPI 2 client (pyatspi) reads and presses the real program on a
# Wayland compositor (sway: its tree gives the window's place, grim its
# pixels): the application, its frame, button and canvas with their roles,
# states and extents (the frame's following a resize, and drawn up to them),
# the focus and activation events, malformed calls answered with errors, the
# button's action painting the scene, and the error box's dialog, text and
# buttons answered through their actions (the box is brought about by a
# failing allocation). Wayland tells a client nothing of where it is on the
# screen, so screen extents are the window's own.
#   wayland-client.py PROGRAM FAILING_ALLOCATION_MODULE|none
#   (WAYLAND_DISPLAY and SWAYSOCK name the compositor)
import os
import subprocess
import sys

from atspi_support import STORE_BYTES, Events, answer_error_box, application, check_bad_calls, check_form, extents
from atspi_support import serve_bus
from client_support import SwayDesktop, check, check_ended_quietly, failures, sway_window, wait_until
import pyatspi

PROGRAM, FAILING = sys.argv[1], sys.argv[2]
FORM, SKY = 'F0F0F0', '0000FF'


def pump_until(pred, what, seconds=60):
    # Serves the bus as it goes; a hang ends the run.
    return wait_until(pred, what, seconds, serve_bus) or finish()


def finish():
    if failures:
        print('events heard:', events.heard, flush=True)
    if program.poll() is None:
        program.kill()
    print('failures:', len(failures), flush=True)
    sys.exit(1 if failures else 0)


DESKTOP = SwayDesktop()
pixel = DESKTOP.pixel
events = Events('object:state-changed:focused', 'window:activate')
env = dict(os.environ)
if FAILING != 'none':
    env.update(LD_PRELOAD=FAILING, SKY_TEST_FAIL_BYTES=str(STORE_BYTES), SKY_TEST_FAIL_COUNT='2')
program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
app = pump_until(application, 'the application on the desktop')
frame, button, canvas = check_form(app, events, pump_until, check, finish)

# Window extents where the parts are drawn, the same in screen coordinates.
x, y = pump_until(sway_window, 'the window in the compositor')[:2]
for o, want in [(frame, (0, 0, 625, 458)), (button, (15, 424, 75, 25)), (canvas, (15, 9, 597, 400))]:
    check(extents(o, pyatspi.WINDOW_COORDS) == want, '%s window extents %s' % (o.name, extents(o, pyatspi.WINDOW_COORDS)))
    check(extents(o, pyatspi.DESKTOP_COORDS) == want, '%s screen extents %s' % (o.name, extents(o, pyatspi.DESKTOP_COORDS)))
# Sized by the compositor, larger and back (sway keeps the window's centre),
# the frame's extents follow, and the window is drawn up to them and no
# further; the button stays in place.
def drawn_to(w, h):
    window = sway_window()
    if not window or window[2:] != (w, h):
        return False
    x, y = window[:2]
    return (pixel(x + w - 1, y + h // 2) == FORM and pixel(x + w, y + h // 2) != FORM and
            pixel(x + w // 2, y + h - 1) == FORM and pixel(x + w // 2, y + h) != FORM)


for w, h in [(700, 500), (625, 458)]:
    subprocess.run(['swaymsg', '[app_id="sky"] resize set %d %d' % (w, h)], capture_output=True)
    pump_until(lambda: extents(frame, pyatspi.WINDOW_COORDS) == (0, 0, w, h),
               'the frame extents %s at the size %dx%d' % (extents(frame, pyatspi.WINDOW_COORDS), w, h))
    pump_until(lambda: drawn_to(w, h), 'the window drawn up to its extents %dx%d and no further' % (w, h))
    check(extents(button, pyatspi.DESKTOP_COORDS) == (15, 424, 75, 25), 'button extents %s at the size %dx%d' % (
        extents(button, pyatspi.DESKTOP_COORDS), w, h))
x, y = sway_window()[:2]
bx, by, bw, bh = extents(button, pyatspi.WINDOW_COORDS)
for px, py, inside in [(bx - 1, by + bh // 2, False), (bx, by + bh // 2, True), (bx + bw - 1, by + bh // 2, True),
                       (bx + bw, by + bh // 2, False), (bx + bw // 2, by - 1, False), (bx + bw // 2, by, True),
                       (bx + bw // 2, by + bh - 1, True), (bx + bw // 2, by + bh, False)]:
    shown = pixel(x + px, y + py)
    check((shown != FORM) == inside, 'the button %s its extents at (%d, %d): %s' % (
        'drawn inside' if inside else 'not drawn beyond', px, py, shown))
cx, cy, cw, ch = extents(canvas, pyatspi.WINDOW_COORDS)
probe = (x + cx + 20, y + cy + ch - 20)  # the sky, away from the sun, the clouds and the drift
check(pixel(*probe) == FORM, 'the canvas before the press: %s' % pixel(*probe))

check_bad_calls(program, button, check)
action = button.queryAction()
check(action.nActions == 1 and action.getName(0) == 'click', 'the one action "click"')
if FAILING != 'none':
    answer_error_box(app, action, program, events, pump_until, check, lambda: pixel(*probe) == SKY)
    finish()
check(action.doAction(0), 'DoAction answered true')
pump_until(lambda: pixel(*probe) == SKY, 'the sky after the press')

DESKTOP.close()
check_ended_quietly(program, 'closed')
finish()
