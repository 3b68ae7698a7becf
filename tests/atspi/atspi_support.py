# What the pyatspi clients share: a turn of the client's loop, the program's
# application and objects as the desktop shows them, the events heard, bad
# calls answered with errors, and the error box read and answered.
import subprocess

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402


def serve_bus():
    # One turn of the client's loop: the bus's events and answers.
    return GLib.MainContext.default().iteration(False)


def application(name='sky'):
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == name and a.childCount > 0:
            return a
    return None


def child(parent, role, name=None):
    for i in range(parent.childCount):
        c = parent.getChildAtIndex(i)
        if c is not None and c.getRoleName() == role and (name is None or c.name == name):
            return c
    return None


def states(o):
    return {pyatspi.stateToString(s) for s in o.getState().getStates()}


def extents(o, coords=pyatspi.DESKTOP_COORDS):
    e = o.queryComponent().getExtents(coords)
    return (e.x, e.y, e.width, e.height)


def check_bad_calls(program, button, check):
    # Malformed and hostile calls, sent straight to the program on the
    # accessibility bus, get errors; a flood of reads after them is answered.
    bus = Gio.DBusConnection.new_for_address_sync(
        subprocess.run(['dbus-send', '--session', '--print-reply=literal', '--dest=org.a11y.Bus', '/org/a11y/bus',
                        'org.a11y.Bus.GetAddress'], capture_output=True, text=True).stdout.strip(),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    names = bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'ListNames', None,
                          None, Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
    owner = [n for n in names if n.startswith(':') and bus.call_sync(
        'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
        GLib.Variant('(s)', (n,)), None, Gio.DBusCallFlags.NONE, 10000, None).unpack()[0] == program.pid][0]
    for path, iface, method, args in [
            ('/org/a11y/atspi/accessible/root', 'org.a11y.atspi.Accessible', 'GetChildAtIndex',
             GLib.Variant('(s)', ('x',))),
            ('/org/a11y/atspi/accessible/root', 'org.a11y.atspi.Accessible', 'GetChildAtIndex', None),
            ('/org/a11y/atspi/accessible/99999999999999999999', 'org.a11y.atspi.Accessible', 'GetRole', None),
            ('/org/a11y/atspi/accessible/12abc', 'org.a11y.atspi.Accessible', 'GetRole', None),
            ('/org/a11y/atspi/accessible/root', 'org.a11y.atspi.Action', 'DoAction', GLib.Variant('(i)', (0,))),
            ('/org/a11y/atspi/accessible/root', 'org.a11y.atspi.Nonsense', 'Crash', None),
            (button.path, 'org.a11y.atspi.Component', 'GetExtents', GLib.Variant('(u)', (9,))),
            (button.path, 'org.a11y.atspi.Component', 'GetPosition', GLib.Variant('(u)', (9,))),
            (button.path, 'org.a11y.atspi.Component', 'Contains', GLib.Variant('(iiu)', (0, 0, 9)))]:
        try:
            bus.call_sync(owner, path, iface, method, args, None, Gio.DBusCallFlags.NONE, 10000, None)
            check(False, '%s %s.%s was answered without an error' % (path, iface, method))
        except GLib.Error:
            pass
    for _ in range(2000):  # a flood of reads
        button.name
    check(button.name == 'Button1' and program.poll() is None, 'the program answers after the bad calls')


BOX_TEXT = ('Out of system resources: no memory for a bitmap of 597 x 100.\n\n'
            'Press OK to ignore and risk data corruption.\nPress Cancel to kill the program.')
STORE_BYTES = 597 * 100 * 4  # the press's background store, which the failing allocation refuses


class Events:
    # The events of these kinds a listener has heard: type, source's name and role, detail1.
    def __init__(self, *kinds):
        self.heard = []
        pyatspi.Registry.registerEventListener(self.hear, *kinds)

    def hear(self, e):
        try:
            self.heard.append((e.type, e.source.name, e.source.getRoleName(), e.detail1))
        except Exception:
            self.heard.append((e.type, None, None, e.detail1))

    def seen(self, kind, name, detail1=None):
        return any(t.startswith(kind) and n == name and (detail1 is None or d == detail1) for t, n, r, d in self.heard)


def check_form(app, events, pump_until, check, finish):
    # The application's frame Form1 holding Button1 and PaintBox1, with their
    # roles, names and states once the window's focus and activation events
    # have come; the run ends where the button or the canvas is missing.
    check(app.getRoleName() == 'application', 'application role: ' + app.getRoleName())
    frame = app.getChildAtIndex(0)
    check(frame.name == 'Form1' and frame.getRoleName() == 'frame', 'frame: %r %s' % (frame.name, frame.getRoleName()))
    button = child(frame, 'push button')
    canvas = child(frame, 'canvas')
    check(button is not None and button.name == 'Button1', 'the push button Button1')
    check(canvas is not None and canvas.name == 'PaintBox1', 'the canvas PaintBox1')
    if button is None or canvas is None:
        finish()
    pump_until(lambda: events.seen('object:state-changed:focused', 'Button1', 1), 'the focus event of Button1')
    pump_until(lambda: events.seen('window:activate', 'Form1'), 'the activation of Form1')
    check({'active', 'resizable', 'showing', 'visible', 'enabled'} <= states(frame), 'frame states %s' % states(frame))
    check({'enabled', 'sensitive', 'focusable', 'focused', 'showing', 'visible'} <= states(button),
          'button states %s' % states(button))
    check('focusable' not in states(canvas) and 'showing' in states(canvas), 'canvas states %s' % states(canvas))
    return frame, button, canvas


def push_buttons(parent):
    return [c for c in (parent.getChildAtIndex(i) for i in range(parent.childCount))
            if c is not None and c.getRoleName() == 'push button']


def answer_error_box(app, press, program, events, pump_until, check, painted, shown=lambda box: None):
    # Press (Button1's action) paints the scene, then the store cannot be had:
    # the error box opens, announced, named by its caption, with its whole
    # text and OK focused, and the main window's button does nothing while it
    # is up. OK goes on, and a late call on its gone OK gets an error; a
    # second press's box answered with Cancel ends the program with exit code
    # 1. Shown(box) helps a window manager that leaves the box unfocused.
    check(press.doAction(0), 'DoAction answered true')
    box = pump_until(lambda: child(app, 'dialog'), 'the error box')
    pump_until(painted, 'the sky after the press')
    shown(box)
    pump_until(lambda: events.seen('window:activate', 'sky'), 'the error box announced')
    check(box.name == 'sky', 'the box named by its caption: %r' % box.name)
    label = child(box, 'label')
    check(label is not None and label.name == BOX_TEXT, 'the box text as a label: %r' % (label and label.name))
    buttons = push_buttons(box)
    if not check([b.name for b in buttons] == ['OK', 'Cancel'], 'the box buttons %s' % [b.name for b in buttons]):
        return
    pump_until(lambda: events.seen('object:state-changed:focused', 'OK', 1), 'the focus on OK')
    check('focused' in states(buttons[0]), 'OK focused, states %s' % states(buttons[0]))
    check('modal' in states(box), 'the box is modal')
    press.doAction(0)  # the main window's button takes no action while the box is up
    ok = buttons[0]
    check(ok.queryAction().doAction(0), 'OK pressed')
    pump_until(lambda: child(app, 'dialog') is None, 'the box to go after OK')
    check(program.poll() is None, 'the program goes on after OK')
    try:  # a late client asks for the box's OK that has gone
        ok.queryAction().doAction(0)
        ok.getRoleName()
        check(False, 'the gone OK button still answered')
    except Exception:
        pass
    check(press.doAction(0), 'the second press')
    box = pump_until(lambda: child(app, 'dialog'), 'the second error box')
    cancel = [b for b in push_buttons(box) if b.name == 'Cancel'][0]
    check(cancel.queryAction().doAction(0), 'Cancel pressed')
    pump_until(lambda: program.poll() is not None, 'the program to end after Cancel')
    check(program.returncode == 1, 'exit code %s after Cancel' % program.returncode)
