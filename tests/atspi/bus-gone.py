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

from client_support import check, check_ended_quietly, failures, run, x11_geometry, x11_window
from client_support import wait_until as wait_for
from client_support import x11_pixel as pixel

PROGRAM = sys.argv[1]


def bus_call(address, dest, path, method, *args):
    return run(['dbus-send', '--bus=' + address if address else '--session', '--print-reply=literal', '--dest=' + dest,
                path, method, *args]).strip()


def exercise(name, env, while_running=None):
    print('case:', name, flush=True)
    p = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    win = wait_for(x11_window, 'the window (%s)' % name)
    if win and while_running:
        while_running(p)
    if win:
        x, y = x11_geometry(win)[:2]
        subprocess.run(['xdotool', 'mousemove', str(x + 52), str(y + 436), 'click', '1'])
        check(wait_for(lambda: pixel(x + 35, y + 389) == '0000FF', 'the scene (%s)' % name), 'a click paints (%s)' % name)
        subprocess.run(['xdotool', 'key', 'alt+F4'])  # to openbox, which closes the focused window
    check_ended_quietly(p, name)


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
