"""What the release is made of: the names, the version numbers derived from
the project's version in CMake, and the README's line on the current
release."""

import re
from pathlib import Path

ZIP_ENTRIES = ("pelnora.exe", "LICENSE", "README.txt", "pelnora.sample.xml")
SAMPLE_SETTINGS = Path("packaging/pelnora.sample.xml")
WINGET_SCHEMAS = Path("packaging/winget-schema")

PUBLISHER = "Quorvane"
PACKAGE_NAME = "pelnora"
PACKAGE_IDENTIFIER = f"{PUBLISHER}.{PACKAGE_NAME}"
SHORT_DESCRIPTION = "A tray utility that maximizes every new application window."
DESCRIPTION = (
    "pelnora lives in the notification area and maximizes every new ordinary "
    "application window as soon as it appears. Optionally a maximized window is "
    "moved to a rectangle set for its monitor instead. Rules in its settings file "
    "leave chosen programs alone. Its menus are Japanese."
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


CURRENT_RELEASE = re.compile(r"^The current release is pelnora (\S+?)\.?$", re.MULTILINE)


def current_release_line(version: str) -> str:
    return f"The current release is pelnora {version}."


def readme_release_error(readme: str, version: str):
    """None when the README's line on the current release names the
    project's version; otherwise what is wrong."""
    found = CURRENT_RELEASE.findall(readme)
    want = current_release_line(version)
    if not found:
        return f"the README has no line on the current release; write: {want}"
    if len(found) > 1:
        return f"the README has {len(found)} lines on the current release; keep one: {want}"
    if found[0] != version:
        return f"the README names release {found[0]}, CMake's project version is {version}; write: {want}"
    return None


def copyright_line(license_text: str) -> str:
    for line in license_text.splitlines():
        if line.startswith("Copyright"):
            return line.strip()
    raise ValueError("LICENSE has no copyright line")


if __name__ == "__main__":
    # release.py README.md VERSION: whether the README's line on the current
    # release names CMake's project version (a native test).
    import sys

    readme_path, project_version = sys.argv[1], sys.argv[2]
    error = readme_release_error(Path(readme_path).read_text(encoding="utf-8"), project_version)
    print(error or f"the README names release {project_version}, as CMake does")
    sys.exit(1 if error else 0)
