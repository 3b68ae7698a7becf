# What the accessibility tests' clients share that needs no bus: failures noted
# as they are found, a wait that serves the client's own loop until a
# condition holds, what the program costs while it idles, and the desktop
# (X11 or sway): the window's place, its pixels, a click and the close.
import glob
import json
import os
import socket
import struct
import subprocess
import time

failures = []


def check(cond, what):
    # Cond, as a truth value; a failure noted when it is false.
    if not cond:
        failures.append(what)
        print('FAIL:', what, flush=True)
    return bool(cond)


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


def x11_picture(x, y, width, height):
    # The screen's pixels in the area, as RGB bytes.
    shot = subprocess.run(['import', '-silent', '-window', 'root', 'png:-'], capture_output=True).stdout
    return subprocess.run(['convert', 'png:-', '-crop', '%dx%d+%d+%d' % (width, height, x, y), 'rgb:-'], input=shot,
                          capture_output=True).stdout


def sway_window(title='Form1'):
    # The client area of the program's window titled so, from sway's tree: x, y, width, height.
    tree = json.loads(run(['swaymsg', '-t', 'get_tree']) or '{}')
    nodes = [tree]
    while nodes:
        n = nodes.pop()
        if n.get('app_id') == 'sky' and n.get('name') == title and n.get('visible'):
            r, w = n['rect'], n['window_rect']
            return (r['x'] + w['x'], r['y'] + w['y'], w['width'], w['height'])
        nodes += n.get('nodes', []) + n.get('floating_nodes', [])
    return None


def sway_picture(x, y, width, height):
    # The output's pixels in the area, as RGB bytes (grim's PPM without its header).
    ppm = subprocess.run(['grim', '-t', 'ppm', '-g', '%d,%d %dx%d' % (x, y, width, height), '-'],
                         capture_output=True).stdout
    return ppm[len(ppm) - width * height * 3:] if len(ppm) >= width * height * 3 else None


class Vnc:
    # The seat's pointer, as a client of wayvnc on its unix socket (RFB 3.8
    # without security): sway passes its clicks on like a real mouse's.
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        self.sock.sendall(self.read(12))
        types = self.read(self.read(1)[0])
        assert 1 in types, 'wayvnc offers no unauthenticated access'
        self.sock.sendall(b'\x01')
        assert self.read(4) == b'\0\0\0\0', 'wayvnc refused the client'
        self.sock.sendall(b'\x01')  # shared
        init = self.read(24)
        self.read(int.from_bytes(init[20:24], 'big'))

    def read(self, n):
        data = b''
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            assert chunk, 'wayvnc closed the connection'
            data += chunk
        return data

    def pointer(self, x, y, buttons):
        self.sock.sendall(struct.pack('>BBHH', 5, buttons, x, y))


class X11Desktop:
    # DISPLAY names the X server, with openbox as its window manager.
    picture = staticmethod(x11_picture)
    pixel = staticmethod(x11_pixel)

    def ready(self):
        return 'window id' in run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'])

    def window(self, title='Form1'):
        win = x11_window(title)
        return x11_geometry(win) if win else None

    def click(self, x, y):
        subprocess.run(['xdotool', 'mousemove', str(x), str(y), 'click', '1'])

    def close(self):
        subprocess.run(['xdotool', 'key', 'alt+F4'])  # to openbox, which closes the focused window


class SwayDesktop:
    # SWAYSOCK names the compositor's socket, SKY_VNC_SOCKET wayvnc's.
    window = staticmethod(sway_window)
    picture = staticmethod(sway_picture)
    vnc = None

    def ready(self):
        return True  # sway places the windows itself

    def pixel(self, x, y):
        p = sway_picture(x, y, 1, 1)
        return p.hex().upper() if p else None

    def click(self, x, y):
        self.vnc = self.vnc or Vnc(os.environ['SKY_VNC_SOCKET'])
        for buttons in (0, 1, 0):
            self.vnc.pointer(x, y, buttons)

    def close(self):
        subprocess.run(['swaymsg', '[app_id="sky"] kill'], capture_output=True)


def desktop():
    return SwayDesktop() if os.environ.get('SWAYSOCK') else X11Desktop()


def process_costs(pid):
    # The process's wake-ups (voluntary context switches) and time on a CPU
    # in seconds, over all its threads.
    wakeups, cpu = 0, 0.0
    for task in glob.glob('/proc/%d/task/*' % pid):
        try:
            status = dict(l.split(':', 1) for l in open(task + '/status').read().splitlines() if ':' in l)
            wakeups += int(status['voluntary_ctxt_switches'])
            cpu += int(open(task + '/schedstat').read().split()[0]) / 1e9
        except (OSError, KeyError, IndexError, ValueError):
            pass  # the thread has ended
    return wakeups, cpu


def idle_costs(pid, spell=1.0, tries=10):
    # The wake-ups and CPU seconds of the first spell with at most one
    # wake-up, or of the last one tried: a process settling after a change
    # has such a spell within one or two; one that wakes on a period never
    # has, and one that spins shows its CPU time there.
    for _ in range(tries):
        w0, c0 = process_costs(pid)
        time.sleep(spell)
        w1, c1 = process_costs(pid)
        if w1 - w0 <= 1:
            break
    return w1 - w0, c1 - c0


def sockets(pid):
    # The process's open sockets.
    found = set()
    for fd in glob.glob('/proc/%d/fd/*' % pid):
        try:
            if os.readlink(fd).startswith('socket:'):
                found.add(fd)
        except OSError:
            pass
    return found
