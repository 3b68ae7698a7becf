#!/usr/bin/python3
# A real AT-SPI 2 client (pyatspi) reads and presses the real program on a
# Wayland compositor (sway: its tree gives the window's place, grim its
# pixels): the application, its frame, button and canvas with their roles,
# states and extents, and the button's action painting the scene. Wayland
# tells a client nothing of where it is on the screen, so screen extents are
# the window's own.
#   wayland-client.py PROGRAM      (WAYLAND_DISPLAY and SWAYSOCK name the compositor)
import json
import os
import subprocess
import sys

from atspi_support import application, child, extents, serve_bus, states
from client_support import check, failures, wait_until
import pyatspi

PROGRAM = sys.argv[1]
FORM, SKY = 'F0F0F0', '0000FF'


def pump_until(pred, what, seconds=60):
    # Serves the bus as it goes; a hang ends the run.
    return wait_until(pred, what, seconds, serve_bus) or finish()


def finish():
    if program.poll() is None:
        program.kill()
    print('failures:', len(failures), flush=True)
    sys.exit(1 if failures else 0)


def window_origin():
    # The client area's place on the output, from the compositor's tree.
    tree = json.loads(subprocess.run(['swaymsg', '-t', 'get_tree'], capture_output=True, text=True).stdout or '{}')
    nodes = [tree]
    while nodes:
        n = nodes.pop()
        if n.get('app_id') == 'sky' and n.get('visible'):
            return (n['rect']['x'] + n['window_rect']['x'], n['rect']['y'] + n['window_rect']['y'])
        nodes += n.get('nodes', []) + n.get('floating_nodes', [])
    return None


def pixel(x, y):
    # The output's colour at (x, y) as RRGGBB.
    ppm = subprocess.run(['grim', '-t', 'ppm', '-g', '%d,%d 1x1' % (x, y), '-'], capture_output=True).stdout
    return ppm[-3:].hex().upper() if len(ppm) >= 3 else None


program = subprocess.Popen([PROGRAM], env=dict(os.environ), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
app = pump_until(application, 'the application on the desktop')
frame = app.getChildAtIndex(0)
check(frame.name == 'Form1' and frame.getRoleName() == 'frame', 'frame: %r %s' % (frame.name, frame.getRoleName()))
button = child(frame, 'push button')
canvas = child(frame, 'canvas')
check(button is not None and button.name == 'Button1', 'the push button Button1')
check(canvas is not None and canvas.name == 'PaintBox1', 'the canvas PaintBox1')
if button is None or canvas is None:
    finish()
pump_until(lambda: {'focusable', 'focused'} <= states(button), 'Button1 focused, states %s' % states(button))

# Window extents where the parts are drawn, the same in screen coordinates.
x, y = pump_until(window_origin, 'the window in the compositor')
for o, want in [(frame, (0, 0, 625, 458)), (button, (15, 424, 75, 25)), (canvas, (15, 9, 597, 400))]:
    check(extents(o, pyatspi.WINDOW_COORDS) == want, '%s window extents %s' % (o.name, extents(o, pyatspi.WINDOW_COORDS)))
    check(extents(o, pyatspi.DESKTOP_COORDS) == want, '%s screen extents %s' % (o.name, extents(o, pyatspi.DESKTOP_COORDS)))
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

action = button.queryAction()
check(action.nActions == 1 and action.getName(0) == 'click', 'the one action "click"')
check(action.doAction(0), 'DoAction answered true')
pump_until(lambda: pixel(*probe) == SKY, 'the sky after the press')

subprocess.run(['swaymsg', '[app_id="sky"] kill'], capture_output=True)
try:
    out, err = program.communicate(timeout=60)
    check(program.returncode == 0 and out == '' and err == '', 'exit %s, said %r %r' % (program.returncode, out, err))
except subprocess.TimeoutExpired:
    check(False, 'the program did not end after the close request')
finish()
