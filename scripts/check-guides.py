#!/usr/bin/env python3
"""Checks that the Japanese user guide (README.ja.md) and the English one
(README.md) tell the same things, so that a feature added to one guide and
not the other is caught.

Each guide is its own source of truth; what they share is checked here, in
their user parts (README.md up to "## Set-up", README.ja.md up to
"## 開発者向けの情報"):

- Sections. Every heading below the title stands right under a marker line
      <!-- section: ID -->
  whose ID names the section in both guides (the English heading's anchor,
  by custom). Both guides must have the same sections, in the same order,
  at the same heading level. A new section: its heading and marker in both.
- Names. Every XML element name of the English guide (in <Tag> form in its
  XML examples and in code spans such as `<Log>True</Log>`) and every name
  written as a code span of one word such as `Exe`, `MaximizeOnly` or
  `Cursor`, is also in the Japanese guide, as a tag or a code span.
- Commands and switches. Every code span of the English guide that is a
  command (`pelnora.exe /autostart on`, `winget install Quorvane.pelnora`)
  or a switch (`/autostart off`, `-autostart`) is also a code span of the
  Japanese guide, letter for letter.
- File names. Every code span that names a file (`pelnora.xml`,
  `pelnora.log.1`, `taskschd.msc`) is also a code span of the Japanese
  guide.
- The order of the checks. The list of `left alone:` reasons in the order
  pelnora checks a new window (the list right after the line that holds
  "left alone:" and the word "order") is, in both guides, the create
  step's rows of the table of checks (watch/WindowChecks.cpp), named by the
  log's outcomes (watch/Outcomes.h).

  scripts/check-guides.py [ROOT]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts", "packaging"))
import release  # noqa: E402  (the guides' names and where their user parts end)

ENGLISH, JAPANESE = release.ENGLISH, release.JAPANESE

MARKER = re.compile(r"^<!-- section: ([a-z0-9]+(?:-[a-z0-9]+)*) -->$")
# Anything that looks like a marker, to tell a misspelt one.
LOOSE_MARKER = re.compile(r"^\s*<!--\s*section\b")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
TAG = re.compile(r"</?([A-Za-z][A-Za-z0-9]*)(?:\s[^<>]*)?/?>")
# One word that is a name of the settings file: an element or a value.
NAME = re.compile(r"^[A-Z][A-Za-z0-9]*$")
# The programs whose command lines the guides show.
PROGRAMS = {"pelnora.exe", "winget", "scoop", "certutil", "Get-FileHash", "reg", "schtasks",
            "start", "echo", "whoami"}
SWITCH = re.compile(r"^[/-][A-Za-z]")
FILE = re.compile(r"^[^\s*?]+\.(?:exe|xml|log|txt|zip|msc|tmp|md|\d)$")


class Guide:
    def __init__(self, guide):
        self.name = guide.source
        path = os.path.join(ROOT, guide.source)
        self.problems = []
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except OSError as error:
            self.problems.append(f"{self.name} cannot be read: {error.strerror}")
            lines = [guide.developers_part]
        end = next((i for i, line in enumerate(lines) if line.strip() == guide.developers_part), None)
        if end is None:
            self.problems.append(f"{self.name} has no line {guide.developers_part!r} where its user part ends")
            end = len(lines)
        # (line number, text) of the user part, without fenced code.
        self.prose = []
        # (line number, text) of the fenced code.
        self.code = []
        fence = False
        for number, line in enumerate(lines[:end], 1):
            if line.startswith("```"):
                fence = not fence
                continue
            (self.code if fence else self.prose).append((number, line))
        self.sections = self.read_sections()
        self.spans = {}  # code span text -> first line
        for number, line in self.prose:
            for m in CODE_SPAN.finditer(line):
                self.spans.setdefault(m.group(2).strip(), number)
        self.tags = {}  # element name -> first line
        for number, line in self.code:
            for m in TAG.finditer(line):
                self.tags.setdefault(m.group(1), number)
        for span, number in self.spans.items():
            if span.startswith("<"):
                for m in TAG.finditer(span):
                    self.tags.setdefault(m.group(1), number)

    def read_sections(self):
        """[(id, level, heading, line)] in order."""
        sections = []
        pending = None  # (id, line) of a marker waiting for its heading
        seen = {}
        for number, line in self.prose:
            marker = MARKER.match(line)
            heading = HEADING.match(line)
            if marker:
                if pending:
                    self.problems.append(f"{self.name} line {pending[1]}: the marker of section "
                                         f"{pending[0]!r} stands above no heading")
                pending = (marker.group(1), number)
            elif LOOSE_MARKER.match(line):
                self.problems.append(f"{self.name} line {number}: {line.strip()!r} is not a section "
                                     f"marker; write <!-- section: ID --> (ID in lower case and -)")
            elif heading:
                level = len(heading.group(1))
                if pending:
                    section_id = pending[0]
                    if section_id in seen:
                        self.problems.append(f"{self.name} line {number}: section {section_id!r} "
                                             f"again (first at line {seen[section_id]})")
                    seen[section_id] = number
                    sections.append((section_id, level, line.strip(), number))
                elif level > 1:
                    self.problems.append(
                        f"{self.name} line {number}: the heading {line.strip()!r} has no section marker; "
                        f"put <!-- section: ID --> on the line above it, and the same marker above "
                        f"the heading of that section in the other guide")
                pending = None
            elif line.strip() and pending:
                self.problems.append(f"{self.name} line {pending[1]}: the marker of section "
                                     f"{pending[0]!r} stands above no heading")
                pending = None
        if pending:
            self.problems.append(f"{self.name} line {pending[1]}: the marker of section "
                                 f"{pending[0]!r} stands above no heading")
        return sections

    def names(self):
        """Element names and one-word names, each with its first line."""
        found = dict(self.tags)
        for span, number in self.spans.items():
            if NAME.match(span):
                found.setdefault(span, number)
        return found

    def commands(self):
        found = {}
        for span, number in self.spans.items():
            words = span.split()
            if (len(words) > 1 and words[0] in PROGRAMS) or SWITCH.match(span) or (
                    len(words) > 1 and SWITCH.match(words[1]) and not words[0].startswith("<")):
                found[span] = number
        return found

    def files(self):
        return {span: number for span, number in self.spans.items() if FILE.match(span)}


def section_problems(english, japanese):
    problems = []
    en = {s[0]: s for s in english.sections}
    ja = {s[0]: s for s in japanese.sections}
    for section_id, (_, _, heading, number) in en.items():
        if section_id not in ja:
            problems.append(f"section {section_id!r} ({heading!r}, {english.name} line {number}) "
                            f"is missing from {japanese.name}")
    for section_id, (_, _, heading, number) in ja.items():
        if section_id not in en:
            problems.append(f"section {section_id!r} ({heading!r}, {japanese.name} line {number}) "
                            f"is missing from {english.name}")
    shared_en = [s for s in english.sections if s[0] in ja]
    shared_ja = [s for s in japanese.sections if s[0] in en]
    for a, b in zip(shared_en, shared_ja):
        if a[0] != b[0]:
            problems.append(f"the sections are in another order: {english.name} line {a[3]} has "
                            f"{a[0]!r} where {japanese.name} line {b[3]} has {b[0]!r}")
            break
    for section_id in en.keys() & ja.keys():
        (_, level_en, _, line_en), (_, level_ja, _, line_ja) = en[section_id], ja[section_id]
        if level_en != level_ja:
            problems.append(f"section {section_id!r} is a level {level_en} heading in {english.name} "
                            f"(line {line_en}) and a level {level_ja} one in {japanese.name} (line {line_ja})")
    return problems


def create_step_reasons():
    """The create step's `left alone:` reasons, in the order of the table."""
    with open(os.path.join(ROOT, "watch", "Outcomes.h"), encoding="utf-8") as f:
        rows = re.findall(r'\{Outcome::(\w+), "left alone: ([^"]*)", (true|false)', f.read())
    outcomes = {name: text + (" N" if number == "true" else "") for name, text, number in rows}
    with open(os.path.join(ROOT, "watch", "WindowChecks.cpp"), encoding="utf-8") as f:
        table = f.read().split("kChecks[] = {", 1)[1].split("};", 1)[0]
    reasons = []
    for name, walks in re.findall(r"\{Outcome::(\w+), ([^,]+),", table):
        if re.search(r"\bk(Create|Both)\b", walks) and outcomes[name] not in reasons:
            reasons.append(outcomes[name])
    return reasons


def guide_reasons(guide):
    """The guide's list of reasons (its items' first code spans, in order),
    right after the lines that say `left alone:` and the order; none
    without such lines."""
    with open(os.path.join(ROOT, guide.name), encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next((at for at in range(len(lines) - 1)
                  if "left alone:" in lines[at]
                  and any(word in lines[at] + lines[at + 1] for word in ("order", "順"))), None)
    if start is None:
        return None
    reasons = []
    for line in lines[start + 1:]:
        item = re.match(r"^\s*- `([^`]+)`", line)
        if item:
            reasons.append(item.group(1))
        elif reasons and not (line.startswith("    ") and line.strip()):
            break  # the list ends; an item's own next lines are indented deeper
    return reasons


def order_problems(english, japanese):
    table = create_step_reasons()
    problems = []
    for guide in (english, japanese):
        listed = guide_reasons(guide)
        if listed is None:
            problems.append(f"{guide.name} has no list of the checks' order")
        elif listed != table:
            problems.append(f"{guide.name}: the checks' order {listed} is not the table's {table}")
    return problems


def main():
    english, japanese = Guide(ENGLISH), Guide(JAPANESE)
    problems = english.problems + japanese.problems
    problems += section_problems(english, japanese)
    problems += order_problems(english, japanese)
    ja_names = set(japanese.names()) | set(japanese.spans)
    for name, number in sorted(english.names().items(), key=lambda item: item[1]):
        if name not in ja_names:
            problems.append(f"{japanese.name} lacks the name `{name}` (an XML element or a value of the "
                            f"settings file; {english.name} line {number})")
    for kind, found in (("command", english.commands()), ("file name", english.files())):
        for span, number in sorted(found.items(), key=lambda item: item[1]):
            if span not in japanese.spans:
                problems.append(f"{japanese.name} lacks the {kind} `{span}` ({english.name} line {number})")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-guides: {len(problems)} problem(s) between {english.name} and {japanese.name}")
        return 1
    print(f"check-guides: {len(english.sections)} sections in the same order, "
          f"{len(english.names())} names, {len(english.commands())} commands and "
          f"{len(english.files())} file names of {english.name} in {japanese.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
