"""The release's text files: the user's guides made from the user parts of
README.ja.md (README.txt) and README.md (README.en.txt), and the form in
which Notepad shows a text well on every Windows that pelnora runs on
(Vista's Notepad knows neither LF line ends nor UTF-8 without a byte-order
mark, and Notepad wraps no line unless asked to)."""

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
# A line of prose wider than this (a Japanese letter takes two columns) is
# wrapped: the Japanese Markdown has one line a paragraph, since a line end
# between two Japanese letters shows as a blank where Markdown is rendered.
# The English one is wrapped at about 76 already.
WRAP_COLUMNS = 80
# A blank inside a code span while lines are wrapped, so that a command
# stays on one line; made a blank again afterwards.
_SPAN_BLANK = "\ue000"
# What starts a continuation line: a list item's or a quote's indentation.
_LINE_PREFIX = re.compile(r"^(\s*(?:[-*] |\d+\. |> )?)")
# Japanese line breaking (kinsoku): no line starts with a closing bracket or
# a mark that follows a letter, and none ends with an opening bracket.
_NOT_FIRST = set("、。，．・：；？！）」』】〕｝〉》ー～ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ,.;:!?)]}")
_NOT_LAST = set("（「『【〔｛〈《([{")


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


def _wide(c: str) -> bool:
    return unicodedata.east_asian_width(c) in "WF"


def _segments(text: str) -> list[tuple[bool, str]]:
    """The text cut where a line may end: (a blank before it, piece). A line
    may end at a blank, and between two letters of which one is Japanese
    where kinsoku allows."""
    tokens = []  # (blank before, token): a run of narrow letters, or one wide letter
    blank = False
    for c in text:
        if c == " ":
            blank = True
        elif not blank and tokens and not _wide(c) and not _wide(tokens[-1][1][-1]):
            tokens[-1] = (tokens[-1][0], tokens[-1][1] + c)
        else:
            tokens.append((blank, c))
            blank = False
    segments = []
    last = ""
    for blank, token in tokens:
        if segments and not blank and (token[0] in _NOT_FIRST or last[-1] in _NOT_LAST):
            segments[-1] = (segments[-1][0], segments[-1][1] + token)
        elif segments and blank and last.isdigit() and _wide(token[0]):
            # A number stays with its Japanese counter ("2 つ", "500 ミリ秒").
            segments[-1] = (segments[-1][0], segments[-1][1] + " " + token)
        else:
            segments.append((blank, token))
        last = token
    return segments


def _wrapped(line: str) -> list[str]:
    """A line of prose no wider than WRAP_COLUMNS where it can be broken,
    continued at the indentation of its list item (or quote)."""
    if display_width(line) <= WRAP_COLUMNS or line.lstrip().startswith("|"):
        return [line]
    prefix = _LINE_PREFIX.match(line).group(1)
    continuation = prefix if prefix.rstrip().endswith(">") else " " * len(prefix)
    lines, current, at_start = [], prefix, True
    for blank, piece in _segments(line[len(prefix):]):
        joined = current + (" " if blank and not at_start else "") + piece
        if not at_start and display_width(joined) > WRAP_COLUMNS:
            lines.append(current)
            joined = continuation + piece
        current, at_start = joined, False
    lines.append(current)
    return lines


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
        out.append("'" + m.group(2).replace(" ", _SPAN_BLANK) + "'")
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
    zip), lines of prose wrapped at WRAP_COLUMNS."""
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
        out.extend(_wrapped(_inline(line)))
    # One blank line between blocks, where a picture left two.
    text = re.sub(r"\n{3,}", "\n\n", "\n".join(out)).replace(_SPAN_BLANK, " ")
    return text.strip("\n") + "\n"
