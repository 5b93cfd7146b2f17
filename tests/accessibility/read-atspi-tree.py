#!/usr/bin/python3
"""The program's window as a screen reader meets it: read through AT-SPI (pyatspi), on the
session's accessibility bus, with a screen reader said to be running.

  read-atspi-tree.py PROGRAM    (DISPLAY and a D-Bus session bus given)

Checks the roles, names and states of the window's parts, presses Draw through AT-SPI's
Press action, and waits for what a screen reader says after it. Prints the tree before and
after. Exits 1 with what it last saw on the first failure."""
import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

# The texts a screen reader is to hear, as the tests state them for every back end.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "window.json"),
          encoding="utf-8") as TextsFile:
    TEXTS = json.load(TextsFile)["texts"]
PICTURE = TEXTS["picture"]
EMPTY = PICTURE + TEXTS["pictureEmpty"]
FINISHED = TEXTS["drawFinished"]
# A screen reader waits no longer than this for what a press says.
ANNOUNCEMENT_DEADLINE = 2.0
START_DEADLINE = 10.0

Failures = []


def Fail(What):
    Failures.append(What)
    print("FAIL:", What, flush=True)


def Pump(Seconds, Until=lambda: False):
    Context = GLib.MainContext.default()
    End = time.monotonic() + Seconds
    while time.monotonic() < End and not Until():
        while Context.pending():
            Context.iteration(False)
        time.sleep(0.01)
    while Context.pending():
        Context.iteration(False)
    return Until()


def ScreenReaderRunning():
    # What Orca does when it starts: toolkits switch their bridges on when they see it.
    Bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    Bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def Describe(Node):
    States = Node.getState()
    Shown = [pyatspi.stateToString(S) for S in (pyatspi.STATE_FOCUSED, pyatspi.STATE_IS_DEFAULT,
                                                 pyatspi.STATE_SHOWING, pyatspi.STATE_FOCUSABLE)
             if States.contains(S)]
    Text = f'{Node.getRoleName()} "{Node.name}"'
    if Shown:
        Text += " [" + ", ".join(Shown) + "]"
    try:
        Action = Node.queryAction()
        Names = [Action.getName(I) for I in range(Action.nActions)]
        if Names:
            Text += " actions: " + ", ".join(Names)
    except NotImplementedError:
        pass
    return Text


def Dump(Node, Depth=0):
    Lines = ["  " * Depth + Describe(Node)]
    for I in range(Node.childCount):
        Child = Node.getChildAtIndex(I)
        if Child is not None:
            Lines += Dump(Child, Depth + 1)
    return Lines


def Find(Node, Role):
    if Node.getRoleName() == Role:
        return Node
    for I in range(Node.childCount):
        Child = Node.getChildAtIndex(I)
        Found = Find(Child, Role) if Child is not None else None
        if Found is not None:
            return Found
    return None


def FindApplication(Name):
    Desktop = pyatspi.Registry.getDesktop(0)
    for I in range(Desktop.childCount):
        App = Desktop.getChildAtIndex(I)
        if App is not None and App.name == Name and App.childCount > 0:
            return App
    return None


Said = []


def OnEvent(Event):
    Source = Event.source
    try:
        Role, Name = Source.getRoleName(), Source.name
    except Exception:  # gone already
        return
    if Event.type == "object:announcement":
        Said.append(str(Event.any_data))
    elif Event.type.startswith("object:state-changed:showing") and Event.detail1 == 1 \
            and Role == "notification":
        # What Orca says for a notification that shows.
        Said.append(f"notification {Name}")


def main():
    Program = sys.argv[1]
    ScreenReaderRunning()
    pyatspi.Registry.registerEventListener(OnEvent, "object:state-changed:showing",
                                           "object:announcement")
    Child = subprocess.Popen([Program], stderr=subprocess.PIPE, text=True)
    try:
        App = None
        End = time.monotonic() + START_DEADLINE
        while App is None and time.monotonic() < End and Child.poll() is None:
            Pump(0.1)
            App = FindApplication(os.path.basename(Program))
        if App is None:
            Fail(f"no application {os.path.basename(Program)} on the accessibility bus within "
                 f"{START_DEADLINE:.0f} s")
            return
        Window = App.getChildAtIndex(0)
        # Shown, laid out: the tree is whole once the button is there.
        Pump(5, lambda: Find(Window, "push button") is not None)
        print("The tree at start:")
        print("\n".join(Dump(App)), flush=True)

        if Window.getRoleName() != "frame" or Window.name != "Form1":
            Fail(f'the window is {Describe(Window)}, not frame "Form1"')
        Picture = Find(Window, "image")
        Button = Find(Window, "push button")
        if Picture is None:
            Fail("no image in the window")
        elif Picture.name != EMPTY:
            Fail(f'the image is named "{Picture.name}" before Draw, not "{EMPTY}"')
        if Button is None or Button.name != "Draw":
            Fail("no push button \"Draw\"")
            return
        States = Button.getState()
        for State in (pyatspi.STATE_FOCUSED, pyatspi.STATE_IS_DEFAULT):
            if not States.contains(State):
                Fail(f"the button is not {pyatspi.stateToString(State)}: {Describe(Button)}")
        Action = Button.queryAction()
        Names = [Action.getName(I) for I in range(Action.nActions)]
        if "Press" not in Names:
            Fail(f"the button has no Press action: {Names}")
            return

        for Press in (1, 2):
            Said.clear()
            Action.doAction(Names.index("Press"))
            Heard = Pump(ANNOUNCEMENT_DEADLINE,
                         lambda: any(FINISHED in Words for Words in Said))
            if not Heard:
                Fail(f"press {Press}: nothing said within {ANNOUNCEMENT_DEADLINE} s; "
                     f"heard: {Said}")
            else:
                print(f"press {Press}: a screen reader says: {Said}", flush=True)
        if Picture is not None and Picture.name != PICTURE:
            Fail(f'the image is named "{Picture.name}" after Draw, not "{PICTURE}"')
        print("The tree after Draw:")
        print("\n".join(Dump(App)), flush=True)
    finally:
        Child.terminate()
        try:
            _, Stderr = Child.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            Child.kill()
            _, Stderr = Child.communicate()
        if Failures and Stderr:
            print("the program's stderr:\n" + Stderr)


main()
sys.exit(1 if Failures else 0)
