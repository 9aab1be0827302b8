"""What the release is made of: the names, the user's guides in their two
languages, the version numbers derived from the project's version in CMake,
and the guides' line on the current release."""

import re
from dataclasses import dataclass
from pathlib import Path


@dataclass(frozen=True)
class Guide:
    """One language's user guide: its Markdown in the repository and its
    text in the zip."""
    source: str
    entry: str
    # The heading line where the Markdown's user part ends.
    developers_part: str
    # Sections the text in the zip must have (headings of the user part).
    sections: tuple
    # The line on the current release, with {version} in it.
    release_line: str


# The Japanese guide is README.txt, the name a Japanese user looks for; the
# English one is beside it. Each is made from its own Markdown alone.
JAPANESE = Guide("README.ja.md", "README.txt", "## 開発者向けの情報",
                 ("インストール", "アンインストール", "使い方"),
                 "現在のリリースは pelnora {version} です。")
ENGLISH = Guide("README.md", "README.en.txt", "## Set-up",
                ("Install", "Uninstall", "User guide"),
                "The current release is pelnora {version}.")
GUIDES = (JAPANESE, ENGLISH)

ZIP_ENTRIES = ("pelnora.exe", "LICENSE", JAPANESE.entry, ENGLISH.entry, "pelnora.sample.xml")
SAMPLE_SETTINGS = Path("packaging/pelnora.sample.xml")
WINGET_SCHEMAS = Path("packaging/winget-schema")

PUBLISHER = "Quorvane"
PACKAGE_NAME = "pelnora"
PACKAGE_IDENTIFIER = f"{PUBLISHER}.{PACKAGE_NAME}"
SHORT_DESCRIPTION = "A tray utility that maximizes every new application window."
# The same in Japanese, for the winget locale ja-JP (Scoop's manifest has one
# description, the English one).
SHORT_DESCRIPTION_JA = "新しく開いたアプリケーションのウィンドウを自動で最大化する、タスクトレイ常駐ツールです。"
DESCRIPTION = (
    "pelnora lives in the notification area and maximizes every new ordinary "
    "application window as soon as it appears. Optionally a maximized window is "
    "moved to a rectangle set for its monitor instead. Rules in its settings file "
    "leave chosen programs alone. Its menus are Japanese."
)
DESCRIPTION_JA = (
    "pelnora は通知領域（タスクトレイ）に常駐し、新しく開いた通常のアプリケーションの"
    "ウィンドウを、現れたその場で最大化します。最大化の代わりに、モニタごとに決めた"
    "大きさと位置に合わせることもできます。設定ファイルに規則を書けば、選んだ"
    "プログラムは最大化しません。"
)

# The text that a manifest holds where an address is to be filled in when
# the release is published.
FILL_IN_PREFIX = "<fill in: "


def fill_in(what: str) -> str:
    return f"{FILL_IN_PREFIX}{what}>"


def zip_name(version: str) -> str:
    return f"{PACKAGE_NAME}-{version}-win-x64.zip"


def version_parts(version: str) -> list[int]:
    """CMake's project version, 2 to 4 numbers."""
    if not re.fullmatch(r"\d+(\.\d+){1,3}", version):
        raise ValueError(f"not a project version: {version!r}")
    return [int(p) for p in version.split(".")]


def file_version(version: str) -> tuple[int, int, int, int]:
    """The version resource's file version and the manifest's assembly
    version: the project's four numbers, missing ones 0."""
    parts = version_parts(version) + [0, 0]
    return tuple(parts[:4])


def product_version(version: str) -> tuple[int, int]:
    """The product version: the project's major and minor numbers."""
    return tuple(version_parts(version)[:2])


def dotted(numbers) -> str:
    return ".".join(str(n) for n in numbers)


def current_release_line(version: str, guide: Guide = ENGLISH) -> str:
    return guide.release_line.format(version=version)


def _release_line_pattern(guide: Guide):
    before, after = guide.release_line.split("{version}")
    return re.compile(rf"^{re.escape(before)}(\S+?)(?:\s*{re.escape(after.strip())})?$", re.MULTILINE)


def readme_release_error(readme: str, version: str, guide: Guide = ENGLISH):
    """None when the guide's line on the current release names the
    project's version; otherwise what is wrong."""
    found = _release_line_pattern(guide).findall(readme)
    want = current_release_line(version, guide)
    if not found:
        return f"{guide.source} has no line on the current release; write: {want}"
    if len(found) > 1:
        return f"{guide.source} has {len(found)} lines on the current release; keep one: {want}"
    if found[0] != version:
        return (f"{guide.source} names release {found[0]}, CMake's project version is "
                f"{version}; write: {want}")
    return None


def guide_of(path) -> Guide:
    name = Path(path).name
    for guide in GUIDES:
        if guide.source == name:
            return guide
    raise ValueError(f"{name} is none of the guides {[g.source for g in GUIDES]}")


def copyright_line(license_text: str) -> str:
    for line in license_text.splitlines():
        if line.startswith("Copyright"):
            return line.strip()
    raise ValueError("LICENSE has no copyright line")


if __name__ == "__main__":
    # release.py VERSION GUIDE...: whether each guide's line on the current
    # release (README.md, README.ja.md) names CMake's project version (a
    # native test).
    import sys

    project_version, errors = sys.argv[1], 0
    for path in sys.argv[2:]:
        guide = guide_of(path)
        error = readme_release_error(Path(path).read_text(encoding="utf-8"), project_version, guide)
        errors += bool(error)
        print(error or f"{guide.source} names release {project_version}, as CMake does")
    sys.exit(1 if errors or len(sys.argv) < 3 else 0)
