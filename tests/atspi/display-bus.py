#!/usr/bin/python3
# The accessibility bus found through the display: where the session bus cannot
# give its address (there is none, it cannot be reached, or it answers with an
# error), the program connects the address the root window's AT_SPI_BUS names,
# and pyatspi, which finds the bus the same way, reads Button1 and presses it.
# A malformed or hostile value leaves the program as without a bridge: the
# window, a working click, not a word said, no application on the bus, and
# nothing run on its behalf.
#   display-bus.py PROGRAM
import os
import subprocess
import sys

from client_support import check, check_ended_quietly, failures, run, wait_until, x11_geometry, x11_window
from client_support import x11_pixel as pixel

PROGRAM = sys.argv[1]
RUNTIME = os.environ['XDG_RUNTIME_DIR']
MARK = os.path.join(RUNTIME, 'run-by-the-address')
events = []


def set_property(value, form='8s'):
    # xprop takes the value as an argument: one without a NUL, as any client may write.
    subprocess.run(['xprop', '-root', '-f', 'AT_SPI_BUS', form, '-set', 'AT_SPI_BUS', value], check=True)


# The bus the session's launcher runs, published on the display before the
# client connects: from here on neither the client nor the program is told of
# the session bus, so each can find the bus only through the display.
ADDRESS = run(['dbus-send', '--session', '--print-reply=literal', '--dest=org.a11y.Bus', '/org/a11y/bus',
               'org.a11y.Bus.GetAddress']).strip()
set_property(ADDRESS)
del os.environ['DBUS_SESSION_BUS_ADDRESS']

from atspi_support import application, child, serve_bus  # noqa: E402
import pyatspi  # noqa: E402


def pump_until(pred, what, seconds=60):
    # Serves the client's events as they come.
    return wait_until(pred, what, seconds, serve_bus)


def button1():
    app = application()
    return child(app.getChildAtIndex(0), 'push button', 'Button1') if app else None


def on_event(e):
    events.append(e.type)


def exercise(name, env, bridged):
    # Bridged: pyatspi presses Button1; else a click does, and no application
    # joins the bus while the program runs.
    print('case:', name, flush=True)
    pump_until(lambda: not button1(), 'the last case\'s program to leave the bus')
    while serve_bus():
        pass
    del events[:]
    p = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    win = pump_until(x11_window, 'the window (%s)' % name)
    if win:
        x, y = x11_geometry(win)[:2]
        if bridged:
            button = pump_until(button1, 'Button1 on the bus (%s)' % name)
            check(button is not None and button.queryAction().doAction(0), 'pyatspi presses Button1 (%s)' % name)
            # What shows, in the cases below, that no application joined.
            pump_until(lambda: any(t.startswith('object:children-changed:add') for t in events),
                       'the application announced (%s)' % name)
        else:
            subprocess.run(['xdotool', 'mousemove', str(x + 52), str(y + 436), 'click', '1'])
        check(pump_until(lambda: pixel(x + 35, y + 389) == '0000FF', 'the scene (%s)' % name), 'it paints (%s)' % name)
        if not bridged:
            check(not any(t.startswith('object:children-changed:add') for t in events) and not button1(),
                  'no application joined the bus (%s): %s' % (name, events))
        subprocess.run(['xdotool', 'key', 'alt+F4'])  # to openbox, which closes the focused window
    check_ended_quietly(p, name)


pyatspi.Registry.registerEventListener(on_event, 'object:children-changed')
pump_until(lambda: 'window id' in run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK']), 'the window manager')
alone = dict(os.environ)
exercise('no session bus', alone, True)
exercise('a session bus that cannot be reached', dict(alone, DBUS_SESSION_BUS_ADDRESS='unix:path=/nonexistent/bus'),
         True)
# The accessibility bus itself as the session bus: no one there answers GetAddress.
exercise('a session bus without the accessibility bus', dict(alone, DBUS_SESSION_BUS_ADDRESS=ADDRESS), True)

# Values any client of the display may write.
unixexec = 'unixexec:path=/usr/bin/touch,argv0=touch,argv1=' + MARK
for name, value, form in [
        ('the right address as UTF8_STRING', ADDRESS, '8u'),
        ('garbage', 'not a bus address', '8s'),
        ('an address that has gone', 'unix:path=/nonexistent/bus', '8s'),
        ('the right address, overlong', ADDRESS + ',padding=' + 'x' * 5000, '8s'),
        ('the right address with a control character', ADDRESS + '\x1b', '8s'),
        ('an address that runs a program', unixexec, '8s'),
        ('the right address, then one that runs a program', ADDRESS + ';' + unixexec, '8s'),
        ('an address over the network', 'tcp:host=127.0.0.1,port=9', '8s')]:
    set_property(value, form)
    exercise(name, alone, False)
    check(not os.path.exists(MARK), 'a program was run for the address (%s)' % name)
    if os.path.exists(MARK):
        os.remove(MARK)

# Switched off, the program takes no notice of a good address.
set_property(ADDRESS)
exercise('NO_AT_BRIDGE=1', dict(alone, NO_AT_BRIDGE='1'), False)
print('failures:', len(failures))
sys.exit(1 if failures else 0)
