#!/usr/bin/python3
# Without a session bus, and with the accessibility bus going away while the
# program runs, the program runs as without a bridge: it says nothing, idles
# without waking, a click still paints the scene and the cloud drifts, and
# closing the window ends it with exit code 0. On X11 (DISPLAY) or on sway
# (SWAYSOCK, with SKY_VNC_SOCKET naming wayvnc's socket for the click).
#   bus-gone.py PROGRAM
import os
import signal
import subprocess
import sys

from client_support import check, check_ended_quietly, desktop, failures, idle_costs, run, sockets
from client_support import wait_until as wait_for

PROGRAM = sys.argv[1]
DESKTOP = desktop()
BAND = (15, 49, 597, 100)  # the band the cloud drifts through, in the window


def bus_call(address, dest, path, method, *args):
    return run(['dbus-send', '--bus=' + address if address else '--session', '--print-reply=literal', '--dest=' + dest,
                path, method, *args]).strip()


def exercise(name, env, while_running=None):
    print('case:', name, flush=True)
    p = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    window = wait_for(DESKTOP.window, 'the window (%s)' % name)
    if window and while_running:
        while_running(p)
    if window:
        wakeups, cpu = idle_costs(p.pid)
        print('idle: %d wake-ups, %.1f ms CPU in a second (%s)' % (wakeups, cpu * 1000, name), flush=True)
        check(wakeups <= 1 and cpu < 0.02, 'the program idles without waking (%s)' % name)
        x, y = window[:2]
        DESKTOP.click(x + 52, y + 436)
        check(wait_for(lambda: DESKTOP.pixel(x + 35, y + 389) == '0000FF', 'the scene (%s)' % name),
              'a click paints (%s)' % name)
        band = DESKTOP.picture(x + BAND[0], y + BAND[1], BAND[2], BAND[3])
        check(wait_for(lambda: DESKTOP.picture(x + BAND[0], y + BAND[1], BAND[2], BAND[3]) != band,
                       'the cloud to move (%s)' % name), 'the cloud drifts (%s)' % name)
        DESKTOP.close()
    check_ended_quietly(p, name)


def kill_accessibility_bus(program):
    # The accessibility bus's daemon, once the program is registered on it;
    # then the program closes its end.
    address = bus_call(None, 'org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress')
    if not wait_for(lambda: 'sky' in run(['/usr/bin/python3', '-c', 'import pyatspi\n'
                                          'print([a.name for a in pyatspi.Registry.getDesktop(0) if a])']),
                    'the program on the accessibility bus'):
        return
    pid = bus_call(address, 'org.freedesktop.DBus', '/org/freedesktop/DBus',
                   'org.freedesktop.DBus.GetConnectionUnixProcessID', 'string:org.freedesktop.DBus').split()[-1]
    before = sockets(program.pid)
    os.kill(int(pid), signal.SIGKILL)
    wait_for(lambda: sockets(program.pid) < before, 'the program to close its connection to the bus')


wait_for(DESKTOP.ready, 'the window manager')
exercise('no session bus', dict(os.environ, DBUS_SESSION_BUS_ADDRESS='unix:path=/nonexistent/bus'))
exercise('the accessibility bus dies', dict(os.environ), kill_accessibility_bus)
print('failures:', len(failures))
sys.exit(1 if failures else 0)
