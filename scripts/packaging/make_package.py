#!/usr/bin/python3
"""Writes the release into a folder: the zip, SHA256SUMS and the package
managers' manifests. Called by scripts/package.sh, which builds the exe.

    make_package.py --root REPO --exe PELNORA_EXE --version V --epoch SECONDS --out DIR
"""

import argparse
import hashlib
import shutil
import sys
from pathlib import Path

import archive
import manifests
import release
import texts


def zip_entries(root: Path, exe: Path) -> list[tuple[str, bytes]]:
    contents = {
        "pelnora.exe": exe.read_bytes(),
        "LICENSE": texts.notepad_ascii((root / "LICENSE").read_text(encoding="ascii")),
        **{guide.entry: texts.notepad_text(texts.guide_text(
            (root / guide.source).read_text(encoding="utf-8"), guide)) for guide in release.GUIDES},
        "pelnora.sample.xml": texts.notepad_text(
            (root / release.SAMPLE_SETTINGS).read_text(encoding="utf-8")),
    }
    return [(name, contents[name]) for name in release.ZIP_ENTRIES]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--exe", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args()

    for guide in release.GUIDES:
        readme = (args.root / guide.source).read_text(encoding="utf-8")
        problem = release.readme_release_error(readme, args.version, guide)
        if problem:
            print(f"make_package.py: {problem}", file=sys.stderr)
            return 1

    # A fresh folder: nothing of an earlier version's release stays beside it.
    shutil.rmtree(args.out, ignore_errors=True)
    args.out.mkdir(parents=True)
    name = release.zip_name(args.version)
    zip_path = args.out / name
    archive.write_zip(zip_path, zip_entries(args.root, args.exe), args.epoch)
    sha256 = hashlib.sha256(zip_path.read_bytes()).hexdigest()
    (args.out / "SHA256SUMS").write_text(f"{sha256}  {name}\n", encoding="ascii")
    copyright_line = release.copyright_line((args.root / "LICENSE").read_text(encoding="ascii"))
    written = manifests.write_all(args.out, args.version, name, sha256, copyright_line)

    print(f"{zip_path}\n  sha256 {sha256}")
    for path in [args.out / "SHA256SUMS", *written]:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
