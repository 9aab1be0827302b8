"""The package managers' manifests, made from the zip's hash: a winget
multi-file manifest set (the default locale en-US and a locale ja-JP beside
it) and a Scoop manifest (English: it has one description). The download address (and
Scoop's home page) stay fields to fill in when the release is published."""

import json
from pathlib import Path

import yaml

import release

WINGET_MANIFEST_VERSION = "1.10.0"
WINGET_LOCALE = "en-US"
# The further locale: pelnora's texts are Japanese, and so are its users.
WINGET_LOCALE_JA = "ja-JP"


def winget_folder(dist: Path, version: str) -> Path:
    """The folder layout of the winget community repository."""
    publisher, name = release.PACKAGE_IDENTIFIER.split(".", 1)
    return dist / "winget" / "manifests" / publisher[0].lower() / publisher / name / version


def winget_files() -> dict[str, str]:
    """Manifest type to file name."""
    ident = release.PACKAGE_IDENTIFIER
    return {
        "version": f"{ident}.yaml",
        "installer": f"{ident}.installer.yaml",
        "defaultLocale": f"{ident}.locale.{WINGET_LOCALE}.yaml",
        "locale": f"{ident}.locale.{WINGET_LOCALE_JA}.yaml",
    }


def winget_manifests(version: str, zip_name: str, sha256: str, copyright_line: str) -> dict:
    common = {"PackageIdentifier": release.PACKAGE_IDENTIFIER, "PackageVersion": version}
    tail = {"ManifestVersion": WINGET_MANIFEST_VERSION}
    return {
        "version": {
            **common,
            "DefaultLocale": WINGET_LOCALE,
            "ManifestType": "version",
            **tail,
        },
        "installer": {
            **common,
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [
                {"RelativeFilePath": "pelnora.exe", "PortableCommandAlias": "pelnora"}
            ],
            "Installers": [
                {
                    "Architecture": "x64",
                    "InstallerUrl": release.fill_in(f"the download address of {zip_name}"),
                    "InstallerSha256": sha256.upper(),
                }
            ],
            "ManifestType": "installer",
            **tail,
        },
        "defaultLocale": {
            **common,
            "PackageLocale": WINGET_LOCALE,
            "Publisher": release.PUBLISHER,
            "PackageName": release.PACKAGE_NAME,
            "License": "MIT",
            "Copyright": copyright_line,
            "ShortDescription": release.SHORT_DESCRIPTION,
            "Description": release.DESCRIPTION,
            "Tags": ["maximize", "window", "tray", "portable"],
            "ManifestType": "defaultLocale",
            **tail,
        },
        "locale": {
            **common,
            "PackageLocale": WINGET_LOCALE_JA,
            "Publisher": release.PUBLISHER,
            "PackageName": release.PACKAGE_NAME,
            "License": "MIT",
            "Copyright": copyright_line,
            "ShortDescription": release.SHORT_DESCRIPTION_JA,
            "Description": release.DESCRIPTION_JA,
            "Tags": ["最大化", "ウィンドウ", "タスクトレイ", "ポータブル"],
            "ManifestType": "locale",
            **tail,
        },
    }


def scoop_manifest(version: str, zip_name: str, sha256: str) -> dict:
    return {
        "version": version,
        "description": release.SHORT_DESCRIPTION,
        "homepage": release.fill_in("pelnora's home page"),
        "license": "MIT",
        "url": release.fill_in(f"the download address of {zip_name}"),
        "hash": sha256.lower(),
        "bin": "pelnora.exe",
        "shortcuts": [["pelnora.exe", "pelnora"]],
    }


def scoop_path(dist: Path) -> Path:
    return dist / "scoop" / f"{release.PACKAGE_NAME}.json"


def yaml_text(manifest: dict, zip_name: str) -> str:
    body = yaml.safe_dump(manifest, sort_keys=False, allow_unicode=True, width=100)
    return f"# Made by scripts/package.sh from {zip_name}.\n{body}"


def write_all(dist: Path, version: str, zip_name: str, sha256: str, copyright_line: str) -> list[Path]:
    written = []
    folder = winget_folder(dist, version)
    folder.mkdir(parents=True, exist_ok=True)
    files = winget_files()
    for kind, manifest in winget_manifests(version, zip_name, sha256, copyright_line).items():
        path = folder / files[kind]
        path.write_text(yaml_text(manifest, zip_name), encoding="utf-8")
        written.append(path)
    path = scoop_path(dist)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(scoop_manifest(version, zip_name, sha256), indent=4) + "\n",
                    encoding="utf-8")
    written.append(path)
    return written
