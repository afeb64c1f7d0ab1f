"""What a screen reader finds in the real program over AT-SPI, and what it can do there.

The window is a frame named after the painted product title, domainEdit is named after its painted
caption and banner after the banner; the five counts, upgradeLink and banner offer the press
action, which opens the same URL through the same opener as a click does, and shows the same
notice when no browser starts; the other labels offer none and no label takes the focus; the
close mark's press action ends the program with status 0.

Usage: atspi_controls_test.py <site-presence> <Baidu host> <upgrade page> <banner page>
Needs an X display and a D-Bus session bus whose accessibility bus starts on demand.
"""

import os
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The one-object calls on Atspi.Accessible are what the installed bindings offer.
warnings.filterwarnings("ignore", category=DeprecationWarning)

PRODUCT_TITLE = "网站收录与反链查询"
INPUT_CAPTION = "输入网址：http://"
BANNER_TITLE = "站长工具箱"
# The hint "不要输入http://" as the opener gets it: its UTF-8 bytes percent-encoded.
HINT = "%E4%B8%8D%E8%A6%81%E8%BE%93%E5%85%A5http://"
COUNTS = ["百度收录数", "谷歌收录数", "雅虎收录数", "搜狗收录数", "搜搜收录数"]
WITHOUT_CLICKS = ["百度反链数", "谷歌反链数", "雅虎反链数", "搜狗反链数", "搜搜反链数",
                  "PR值", "Alexa排名", "百度快照"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_until(condition, what, tenths=100):
    """Waits until `condition` holds, handing on the AT-SPI events that arrive meanwhile."""
    context = GLib.MainContext.default()
    for _ in range(tenths):
        while context.pending():
            context.iteration(False)
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail(what)


def descendants(accessible):
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield child
            yield from descendants(child)


def actions_of(accessible):
    action = accessible.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def press(accessible):
    action = accessible.get_action_iface()
    names = actions_of(accessible)
    if "Press" not in names:
        fail(f"{describe(accessible)} offers no press action: {names}")
    if not action.do_action(names.index("Press")):
        fail(f"the press action of {describe(accessible)} failed")


def role_of(accessible):
    """The role's name as AT-SPI before 2.52 gives it: later ones call a push button "button"."""
    name = accessible.get_role_name()
    return "push button" if name == "button" else name


def describe(accessible):
    return f"{role_of(accessible)} {accessible.get_name()!r} ({accessible.get_description()!r})"


class Program:
    """The program started with `path_dirs` first on PATH, found on the accessibility bus."""

    def __init__(self, program, path_dirs):
        environment = dict(os.environ)
        for name in ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                     "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "BROWSER", "SNAP"):
            environment.pop(name, None)
        environment["PATH"] = path_dirs
        environment["QT_QPA_PLATFORM"] = "xcb"
        # Qt's own switch: expose the widgets on AT-SPI without a screen reader running.
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.process = subprocess.Popen([program], env=environment)
        self.application = wait_until(self._find, "the program did not appear on AT-SPI")

    def _find(self):
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(index)
            if application is not None and application.get_process_id() == self.process.pid:
                if application.get_child_count() > 0:
                    return application
        return None

    def window(self):
        return self.application.get_child_at_index(0)

    def control(self, role, name=None, description=None):
        for accessible in descendants(self.window()):
            if role_of(accessible) != role:
                continue
            if name is not None and accessible.get_name() != name:
                continue
            if description is not None and accessible.get_description() != description:
                continue
            return accessible
        fail(f"no {role} named {name!r} described {description!r}")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def main():
    program, baidu_host, upgrade, banner = sys.argv[1:5]
    work = tempfile.mkdtemp()
    record = os.path.join(work, "opened.txt")
    os.mkdir(os.path.join(work, "bin"))
    os.mkdir(os.path.join(work, "empty"))
    opener = os.path.join(work, "bin", "xdg-open")
    with open(opener, "w") as script:
        script.write(f'#!/bin/sh\nfor argument in "$@"; do printf "%s\\n" "$argument"; done >>{record}\n')
    os.chmod(opener, 0o755)

    def opened():
        if not os.path.exists(record):
            return []
        with open(record) as lines:
            return lines.read().splitlines()

    shown = Program(program, os.path.join(work, "bin") + ":" + os.environ["PATH"])
    try:
        window = shown.window()
        if role_of(window) != "frame" or window.get_name() != PRODUCT_TITLE:
            fail(f"the window is {describe(window)}, expected frame {PRODUCT_TITLE!r}")
        domain_edit = shown.control("text", name=INPUT_CAPTION)
        banner_image = shown.control("image", name=BANNER_TITLE)
        upgrade_link = shown.control("label", name="点击升级")
        counts = [shown.control("label", description=d) for d in COUNTS]
        for pressable in counts + [upgrade_link, banner_image]:
            if "Press" not in actions_of(pressable):
                fail(f"{describe(pressable)} offers no press action")
        for description in WITHOUT_CLICKS:
            label = shown.control("label", description=description)
            if actions_of(label):
                fail(f"{describe(label)} offers {actions_of(label)}, it handles no click")
        for accessible in descendants(window):
            focusable = accessible.get_state_set().contains(Atspi.StateType.FOCUSABLE)
            if role_of(accessible) == "label" and focusable:
                fail(f"{describe(accessible)} takes the focus")
        if not domain_edit.get_state_set().contains(Atspi.StateType.FOCUSABLE):
            fail("domainEdit does not take the focus")

        # Each press goes through the opener once, with the URL a click opens.
        expected = []
        for pressable, url in ((counts[0], f"http://{baidu_host}/s?wd=site%3A{HINT}"),
                               (counts[3], None), (upgrade_link, upgrade), (banner_image, banner)):
            press(pressable)
            wait_until(lambda: len(opened()) == len(expected) + 1,
                       f"pressing {describe(pressable)} reached no opener: {opened()}")
            if url is not None:
                expected.append(url)
            else:
                # Sogou's row, whatever its host: its prefix and the hint.
                if not opened()[-1].endswith(f"/web?query={HINT}"):
                    fail(f"pressing the Sogou count opened {opened()[-1]}")
                expected.append(opened()[-1])
        time.sleep(0.5)
        if opened() != expected:
            fail(f"the presses opened {opened()}, expected {expected}")
        if shown.process.poll() is not None:
            fail("the program ended after the presses")

        # The close mark's press ends the program at once, with status 0.
        press(shown.control("label", name="X"))
        try:
            status = shown.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            fail("the program still runs 5 s after the close mark's press")
        if status != 0:
            fail(f"exit status {status} after the close mark's press")
    finally:
        shown.stop()

    # With no browser to start, the press shows the failure notice, as a click does.
    failing = Program(program, os.path.join(work, "empty"))
    try:
        press(failing.control("label", description=COUNTS[0]))
        wait_until(lambda: failing.application.get_child_count() >= 2,
                   "no notice appeared after a press with no browser")
        if failing.process.poll() is not None:
            fail("the program ended after a failed launch")
    finally:
        failing.stop()
    print("PASS")


if __name__ == "__main__":
    main()
