# What the pyatspi clients share: a turn of the client's loop, and the
# program's application and objects as the desktop shows them.
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import GLib  # noqa: E402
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
