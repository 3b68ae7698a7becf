#!/usr/bin/python3
# Without a session bus, and with the accessibility bus going away while the
# program runs, the program runs as without a bridge: it says nothing, a click
# still paints the scene, and closing the window ends it with exit code 0.
#   bus-gone.py PROGRAM
import os
import signal
import subprocess
import sys
import time

PROGRAM = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print('FAIL:', what, flush=True)


def wait_for(pred, what, seconds=60):
    # The limit is only against a hang.
    end = time.monotonic() + seconds
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() > end:
            check(False, 'timed out waiting for ' + what)
            return None
        time.sleep(0.02)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw).stdout


def window():
    ids = run(['xdotool', 'search', '--onlyvisible', '--name', '^Form1$']).split()
    return ids[0] if ids else None


def pixel(x, y):
    shot = subprocess.run(['import', '-silent', '-window', 'root', 'png:-'], capture_output=True).stdout
    return subprocess.run(['convert', 'png:-', '-format', '%%[hex:p{%d,%d}]' % (x, y), 'info:'], input=shot,
                          capture_output=True).stdout.decode().strip().upper()[:6]


def client_origin(win):
    g = {k.strip(): v.strip() for k, v in (l.split(':', 1) for l in run(['xwininfo', '-id', win]).splitlines() if ':' in l)}
    return int(g['Absolute upper-left X']), int(g['Absolute upper-left Y'])


def bus_call(address, dest, path, method, *args):
    return run(['dbus-send', '--bus=' + address if address else '--session', '--print-reply=literal', '--dest=' + dest,
                path, method, *args]).strip()


def exercise(name, env, while_running=None):
    print('case:', name, flush=True)
    p = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    win = wait_for(window, 'the window (%s)' % name)
    if win and while_running:
        while_running(p)
    if win:
        x, y = client_origin(win)
        subprocess.run(['xdotool', 'mousemove', str(x + 52), str(y + 436), 'click', '1'])
        check(wait_for(lambda: pixel(x + 35, y + 389) == '0000FF', 'the scene (%s)' % name), 'a click paints (%s)' % name)
        subprocess.run(['xdotool', 'key', 'alt+F4'])  # to openbox, which closes the focused window
    try:
        out, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
    check(p.returncode == 0, 'exit code %s (%s)' % (p.returncode, name))
    check(out == '' and err == '', 'the program said %r %r (%s)' % (out, err, name))


def kill_accessibility_bus(program):
    # The accessibility bus's daemon, once the program is registered on it.
    address = bus_call(None, 'org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress')
    if not wait_for(lambda: 'sky' in run(['/usr/bin/python3', '-c', 'import pyatspi\n'
                                          'print([a.name for a in pyatspi.Registry.getDesktop(0) if a])']),
                    'the program on the accessibility bus'):
        return
    pid = bus_call(address, 'org.freedesktop.DBus', '/org/freedesktop/DBus',
                   'org.freedesktop.DBus.GetConnectionUnixProcessID', 'string:org.freedesktop.DBus').split()[-1]
    os.kill(int(pid), signal.SIGKILL)
    time.sleep(0.2)  # the program's loop hears the bus close; nothing to wait for from outside


wait_for(lambda: 'window id' in run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK']), 'the window manager')
exercise('no session bus', dict(os.environ, DBUS_SESSION_BUS_ADDRESS='unix:path=/nonexistent/bus'))
exercise('the accessibility bus dies', dict(os.environ), kill_accessibility_bus)
print('failures:', len(failures))
sys.exit(1 if failures else 0)
