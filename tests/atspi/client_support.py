# What the accessibility tests' clients share that needs no bus: failures noted
# as they are found, a wait that serves the client's own loop until a
# condition holds, and the X display's window, place and pixels.
import subprocess
import time

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print('FAIL:', what, flush=True)


def wait_until(pred, what, seconds=60, serve=None):
    # Pred's value once it holds, served by serve (one turn of the client's
    # loop, true when it did some work); None, noted, when it does not hold
    # in time: the limit is only against a hang.
    end = time.monotonic() + seconds
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() > end:
            check(False, 'timed out waiting for ' + what)
            return None
        if not (serve and serve()):
            time.sleep(0.01)


def check_ended_quietly(p, name):
    # The program, closed, ends with exit code 0 within a minute, having said nothing.
    try:
        out, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
    check(p.returncode == 0, 'exit code %s (%s)' % (p.returncode, name))
    check(out == '' and err == '', 'the program said %r %r (%s)' % (out, err, name))


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw).stdout


def x11_window(name='Form1'):
    ids = run(['xdotool', 'search', '--onlyvisible', '--name', '^%s$' % name]).split()
    return ids[0] if ids else None


def x11_geometry(win):
    # The window's client area on the screen, as the X server gives it: x, y, width, height.
    g = {k.strip(): v.strip() for k, v in (l.split(':', 1) for l in run(['xwininfo', '-id', win]).splitlines() if ':' in l)}
    return (int(g['Absolute upper-left X']), int(g['Absolute upper-left Y']), int(g['Width']), int(g['Height']))


def x11_pixel(x, y):
    # The screen's colour at (x, y) as RRGGBB.
    shot = subprocess.run(['import', '-silent', '-window', 'root', 'png:-'], capture_output=True).stdout
    return subprocess.run(['convert', 'png:-', '-format', '%%[hex:p{%d,%d}]' % (x, y), 'info:'], input=shot,
                          capture_output=True).stdout.decode().strip().upper()[:6]
