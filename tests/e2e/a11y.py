#!/usr/bin/python3
"""Reads the running program through AT-SPI, as a screen reader does.

  a11y.py listen FILE             writes what a listener hears, one line per utterance, until
                                  ended; the first line is "ascolto" once events are received
  a11y.py heard FILE SECS TEXT... waits until FILE holds lines containing each TEXT, in order,
                                  after those the previous call matched ("~TEXT": in any order)
  a11y.py fields                  the main window's text fields: each named by its label, the
                                  format hints as descriptions
  a11y.py value NAME TEXT [SECS]  waits until the text object named NAME reads TEXT
  a11y.py list TITLE ITEM...      waits for the dialog TITLE; its list must hold the ITEMs
Every wait has a deadline; a failure says what was expected and what was found, exit status 1.
"""
import signal
import sys
import time

import pyatspi

APP = "zet"
MAIN_TITLE = "ZET - Codice Fiscale per le persone fisiche"
FIELDS = [  # (name, description) in the window's focus order
    ("Cognome", ""),
    ("Nome", ""),
    ("Nascita", "gg/mm/aa"),
    ("Sesso", "M oppure F"),
    ("Comune di nascita", "il segno | alla fine cerca il nome esatto"),
    ("Prov.", ""),
]
ROLES = {  # the words an Italian screen reader uses for the roles met here
    "text": "testo",
    "push button": "pulsante",
    "list item": "elemento di elenco",
    "list": "elenco",
    "alert": "avviso",
    "dialog": "finestra di dialogo",
    "label": "etichetta",
    "image": "immagine",
    "filler": "finestra",
    "frame": "finestra",
    "panel": "riquadro",
}


def fail(message):
    print(f"a11y: {message}", file=sys.stderr)
    sys.exit(1)


def app():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is not None and candidate.name == APP:
            return candidate
    return None


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def text_of(acc):
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def role(acc):
    name = acc.getRoleName()
    return ROLES.get(name, name)


def has(acc, state):
    return acc.getState().contains(state)


def window(title, secs):
    """The top-level object of the program named TITLE, waited for up to SECS."""
    end = time.monotonic() + secs
    while True:
        found = app()
        if found is not None:
            for i in range(found.childCount):
                top = found.getChildAtIndex(i)
                if top is not None and top.name == title:
                    return top
        if time.monotonic() > end:
            seen = [] if found is None else [found.getChildAtIndex(i).name for i in range(found.childCount)]
            fail(f"no window {title!r} after {secs}s" +
                 (" (the program is not on the accessibility bus)" if found is None
                  else f"; windows: {seen!r}"))
        time.sleep(0.2)


def cmd_fields():
    main = window(MAIN_TITLE, 20)
    if main.getRoleName() != "frame":
        fail(f"the main window is told as {main.getRoleName()!r}, not as a window (frame)")
    fields = [a for a in walk(main) if a.getRoleName() == "text"
              and not has(a, pyatspi.STATE_READ_ONLY) and a.name != "Codice Fiscale"]
    # Reading order of the tree is not the focus order; compare by name.
    got = sorted((f.name, f.description) for f in fields)
    want = sorted(FIELDS)
    if got != want:
        fail(f"the text fields read {got!r}, expected {want!r}")
    for f in fields:
        labels = [r.getTarget(i).name for r in f.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for i in range(r.getNTargets())]
        if f.name not in labels:
            fail(f"field {f.name!r} is not labelled by its label (labelled by {labels!r})")
    for name, description in FIELDS:
        print(f"{name}" + (f" ({description})" if description else ""))


def cmd_value(name, expected, secs=20):
    main = window(MAIN_TITLE, 20)
    end = time.monotonic() + float(secs)
    while True:
        objects = [a for a in walk(main) if a.name == name and text_of(a) is not None]
        if len(objects) == 1 and text_of(objects[0]) == expected:
            print(f"{name}: {expected}")
            return
        if time.monotonic() > end:
            found = [text_of(a) for a in objects]
            fail(f"{name!r} reads {found!r} after {secs}s, expected {expected!r}")
        time.sleep(0.2)


def cmd_list(title, *expected):
    dialog = window(title, 20)
    lists = [a for a in walk(dialog) if a.getRoleName() == "list"]
    if len(lists) != 1:
        fail(f"dialog {title!r} holds {len(lists)} lists, expected one")
    items = [lists[0].getChildAtIndex(i) for i in range(lists[0].childCount)]
    names = [i.name for i in items if i is not None and i.getRoleName() == "list item"]
    if names != list(expected):
        fail(f"the list of {title!r} reads {names!r}, expected {list(expected)!r}")
    print(f"{lists[0].name}: {len(names)} elementi")


def cmd_heard(path, secs, *expected):
    """Each TEXT after what the previous call matched; one beginning with "~" anywhere there,
    in any order (events of two windows may interleave)."""
    mark_path = path + ".mark"
    try:
        with open(mark_path, encoding="utf-8") as f:
            start = int(f.read() or 0)
    except FileNotFoundError:
        start = 0
    end = time.monotonic() + float(secs)
    while True:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        at, last, missing = start, start, None
        for text in expected:
            if text.startswith("~"):
                hits = [i for i in range(start, len(lines)) if text[1:] in lines[i]]
                if not hits:
                    missing = text[1:]
                    break
                last = max(last, hits[0] + 1)
                continue
            while at < len(lines) and text not in lines[at]:
                at += 1
            if at == len(lines):
                missing = text
                break
            at += 1
            last = max(last, at)
        if missing is None:
            with open(mark_path, "w", encoding="utf-8") as f:
                f.write(str(last))
            return
        if time.monotonic() > end:
            fail(f"not heard within {secs}s: {missing!r}; heard so far:\n  " + "\n  ".join(lines))
        time.sleep(0.2)


class Listener:
    """Turns the program's events into what a screen reader says: the window that becomes
    active with its title (an alert with its text too), the object that takes the focus with its
    name, role, value and description, and what changes elsewhere while the focus stays."""

    def __init__(self, out):
        self.out = out
        self.focused = None
        self.deleted = {}
        self.names = {}

    def say(self, line):
        self.out.write(line + "\n")
        self.out.flush()

    def __call__(self, event):
        try:
            if event.host_application is None or event.host_application.name != APP:
                return
            self.handle(event)
        except Exception as error:  # an object gone meanwhile: nothing to say
            print(f"a11y listen: {event.type}: {error}", file=sys.stderr)

    def handle(self, event):
        source = event.source
        kind = event.type
        if kind == "window:activate":
            for acc in walk(source):  # what a window's objects are called before they change
                self.names.setdefault(acc, acc.name)
            line = f"Finestra: {source.name.strip()}"
            if source.getRoleName() in ("alert", "dialog"):
                labels = [a.name for a in walk(source)
                          if a.getRoleName() == "label" and a.name.strip()]
                if source.getRoleName() == "alert" and labels:
                    line += ", avviso: " + " / ".join(" ".join(t.split()) for t in labels)
            elif source.description:
                line += ", " + source.description
            self.say(line)
        elif kind.startswith("object:state-changed:focused") and event.detail1 == 1:
            self.focused = source
            self.say("  " + self.describe(source))
        elif kind.startswith("object:text-changed:delete"):
            self.deleted[source] = event.any_data
            # Emptied and still empty (not a text written again): the result cleared.
            if source != self.focused and text_of(source) == "":
                self.say(f"  {source.name or role(source)}: vuoto")
        elif kind.startswith("object:text-changed:insert"):
            same = self.deleted.pop(source, None) == event.any_data
            if source == self.focused and len(event.any_data) <= 1:
                return  # the key just typed: a screen reader echoes the key itself
            if not same:
                text = " ".join(text_of(source).split())
                if len(text) > 80:  # a whole page loaded: its beginning tells what it is
                    text = text[:80] + "..."
                self.say(f"  {source.name or role(source)}: {text}")
        elif kind.startswith("object:property-change:accessible-name"):
            before = self.names.get(source)
            self.names[source] = source.name
            if before is not None and before != source.name and has(source, pyatspi.STATE_SHOWING):
                parent = source.parent
                caption = parent.name if parent is not None else ""
                if caption and source.name == caption:  # an empty label reads its frame's caption
                    self.say(f"  {caption}: vuoto")
                else:
                    self.say(f"  {caption + ': ' if caption else ''}{source.name}")

    def describe(self, acc):
        parts = [acc.name.strip() or "senza nome", role(acc)]
        if acc.getRoleName() == "list item":
            parent = acc.parent
            parts.append(f"{acc.getIndexInParent() + 1} di {parent.childCount}")
        value = text_of(acc)
        if value is not None and acc.getRoleName() == "text":
            value = " ".join(value.split())  # a report of many lines, read on
            parts.append(value[:300] if value else "vuoto")
        if acc.description:
            parts.append(acc.description)
        return ", ".join(parts)

    def remember_names(self):
        found = app()
        if found is not None:
            for acc in walk(found):
                self.names[acc] = acc.name
                if has(acc, pyatspi.STATE_FOCUSED):
                    self.focused = acc


def cmd_listen(path):
    out = open(path, "w", encoding="utf-8")
    listener = Listener(out)
    signal.signal(signal.SIGTERM, lambda *_: pyatspi.Registry.stop())
    pyatspi.Registry.registerEventListener(
        listener, "window:activate", "object:state-changed:focused", "object:text-changed",
        "object:property-change:accessible-name")
    listener.remember_names()
    listener.say("ascolto")
    pyatspi.Registry.start()


def main(argv):
    commands = {"listen": cmd_listen, "heard": cmd_heard, "fields": cmd_fields,
                "value": cmd_value, "list": cmd_list}
    if len(argv) < 2 or argv[1] not in commands:
        fail(__doc__)
    commands[argv[1]](*argv[2:])


if __name__ == "__main__":
    main(sys.argv)
