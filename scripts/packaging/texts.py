"""The release's text files: the user's guides made from the user part of
README.ja.md (README.txt) and README.md (README.en.txt), and the form in which Notepad shows a text well on every Windows that
pelnora runs on (Vista's Notepad knows neither LF line ends nor UTF-8
without a byte-order mark)."""

import re
import unicodedata

import release

_HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*$")
_IMAGE_LINE = re.compile(r"^\s*!\[[^\]]*\]\([^)]*\)\s*$")
_LINK = re.compile(r"\[([^\]]+)\]\(([^)\s]+)\)")
_CODE_SPAN = re.compile(r"(`+)(.+?)\1")
# A line that is one HTML comment: the guides' section markers
# (<!-- section: ID -->), which scripts/check-guides.py reads.
_COMMENT_LINE = re.compile(r"^\s*<!--.*-->\s*$")
# A link to one of the guides names the guide's file in the zip.
_ZIP_NAMES = {g.source: g.entry for g in release.GUIDES}
# Underline characters by heading level: the title, sections, subsections.
_UNDERLINE = {1: "=", 2: "=", 3: "-"}


def notepad_text(text: str) -> bytes:
    """UTF-8 with a byte-order mark and CRLF line ends."""
    lines = text.replace("\r\n", "\n").split("\n")
    return b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8")


def notepad_ascii(text: str) -> bytes:
    """CRLF line ends for an ASCII text (no byte-order mark needed)."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii")


def display_width(text: str) -> int:
    """Columns in a fixed-width font: East Asian wide letters take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def user_part(readme: str, guide: release.Guide = release.ENGLISH) -> str:
    """The guide's Markdown from its start up to the developers' part."""
    lines = readme.split("\n")
    for i, line in enumerate(lines):
        if line.strip() == guide.developers_part:
            return "\n".join(lines[:i])
    raise ValueError(f"{guide.source} has no line {guide.developers_part!r}")


def _inline(text: str) -> str:
    """Markdown's inline marks taken out; a code span is kept literally in
    single quotes (as wide as the backticks, so tables stay aligned)."""
    out = []
    last = 0
    for m in _CODE_SPAN.finditer(text):
        out.append(_plain(text[last:m.start()]))
        out.append(f"'{m.group(2)}'")
        last = m.end()
    out.append(_plain(text[last:]))
    return "".join(out)


def _plain(text: str) -> str:
    def link(m):
        label, target = m.group(1), m.group(2)
        if target in _ZIP_NAMES and label == target:
            return _ZIP_NAMES[target]
        return f"{label} ({target})" if re.match(r"https?://", target) else label

    return _LINK.sub(link, text).replace("**", "")


def guide_text(readme: str, guide: release.Guide = release.ENGLISH) -> str:
    """The guide's user part as plain text: headings underlined, pictures
    and section markers left out, code blocks indented, code spans quoted,
    links as their text (a link to a guide as that guide's name in the
    zip)."""
    out = []
    in_fence = False
    for line in user_part(readme, guide).split("\n"):
        if line.startswith("```"):
            in_fence = not in_fence
            continue
        if in_fence:
            out.append("    " + line if line else "")
            continue
        if _IMAGE_LINE.match(line) or _COMMENT_LINE.match(line):
            continue
        heading = _HEADING.match(line)
        if heading:
            level, title = len(heading.group(1)), _inline(heading.group(2))
            out.append(title)
            out.append(_UNDERLINE.get(level, "-") * display_width(title))
            continue
        out.append(_inline(line))
    # One blank line between blocks, where a picture left two.
    text = re.sub(r"\n{3,}", "\n\n", "\n".join(out))
    return text.strip("\n") + "\n"
