#!/usr/bin/python3
"""Checks a release folder that make_package.py wrote: the zip's entries and
their form, the exe against the one built and its version against CMake's,
the sums, and the winget and Scoop manifests against what their package
managers require. Ends with "N passed, M failed"; exit status 1 on a failure.

    check_package.py --root REPO --exe PELNORA_EXE --version V --epoch SECONDS --dist DIR
"""

import argparse
import copy
import hashlib
import io
import json
import re
import sys
import traceback
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import jsonschema
import pefile
import yaml

import archive
import manifests
import release
import texts

# What a filled-in address looks like, to validate the manifests as they
# will be published.
EXAMPLE_ADDRESS = "https://downloads.example/pelnora.zip"
RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"


class Package:
    def __init__(self, args):
        self.root = args.root
        self.exe = args.exe
        self.version = args.version
        self.epoch = args.epoch
        self.dist = args.dist
        self.zip_name = release.zip_name(args.version)
        self.zip_path = self.dist / self.zip_name
        self.zip_bytes = self.zip_path.read_bytes()
        self.sha256 = hashlib.sha256(self.zip_bytes).hexdigest()
        with zipfile.ZipFile(io.BytesIO(self.zip_bytes)) as z:
            self.entries = {i.filename: z.read(i) for i in z.infolist()}

    def source(self, name: str) -> str:
        return (self.root / name).read_text(encoding="utf-8")


def fill_ins(value, path=()):
    """The paths of the fields that still hold a text to fill in."""
    if isinstance(value, dict):
        return [p for k, v in value.items() for p in fill_ins(v, path + (k,))]
    if isinstance(value, list):
        return [p for i, v in enumerate(value) for p in fill_ins(v, path + (i,))]
    if isinstance(value, str) and value.startswith(release.FILL_IN_PREFIX):
        return [path]
    return []


def filled(value):
    """The manifest as published, with an address in every fill-in field."""
    value = copy.deepcopy(value)
    for path in fill_ins(value):
        target = value
        for key in path[:-1]:
            target = target[key]
        target[path[-1]] = EXAMPLE_ADDRESS
    return value


# ---- the checks: each returns a list of problems ----

def check_zip_entries(p):
    return archive.entry_problems(p.zip_path, release.ZIP_ENTRIES, p.epoch)


def check_exe_is_the_one_built(p):
    built = p.exe.read_bytes()
    if p.entries.get("pelnora.exe") != built:
        return [f"the zip's pelnora.exe is not {p.exe}"]
    return []


def check_exe_version(p):
    problems = []
    pe = pefile.PE(data=p.entries["pelnora.exe"])
    want_file = release.file_version(p.version)
    want_product = release.product_version(p.version) + (0, 0)
    fixed = pe.VS_FIXEDFILEINFO[0]
    got_file = (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)
    got_product = (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF,
                   fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF)
    if got_file != want_file:
        problems.append(f"FILEVERSION {got_file}, CMake's version gives {want_file}")
    if got_product != want_product:
        problems.append(f"PRODUCTVERSION {got_product}, CMake's version gives {want_product}")
    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for key, want in (("FileVersion", release.dotted(want_file)),
                      ("ProductVersion", release.dotted(release.product_version(p.version)))):
        if strings.get(key) != want:
            problems.append(f"string {key} {strings.get(key)!r}, CMake's version gives {want!r}")
    manifest = None
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id == RT_MANIFEST:
            data = kind.directory.entries[0].directory.entries[0].data.struct
            manifest = pe.get_data(data.OffsetToData, data.Size)
    if manifest is None:
        problems.append("no manifest resource")
    else:
        identity = ET.fromstring(manifest).find(f"{ASM_V1}assemblyIdentity")
        if identity is None or identity.get("version") != release.dotted(want_file):
            got = None if identity is None else identity.get("version")
            problems.append(f"manifest's assembly version {got!r}, CMake's version gives "
                            f"{release.dotted(want_file)!r}")
    if pe.FILE_HEADER.TimeDateStamp != 0:
        problems.append(f"the PE header holds a link time ({pe.FILE_HEADER.TimeDateStamp})")
    return problems


def check_license(p):
    got = p.entries["LICENSE"]
    problems = []
    if got != texts.notepad_ascii(p.source("LICENSE")):
        problems.append("the zip's LICENSE is not the repository's with CRLF line ends")
    text = got.decode("ascii", "replace")
    if not text.startswith("MIT License") or "the pelnora authors" not in text:
        problems.append("LICENSE is not the MIT licence of the pelnora authors")
    return problems


def notepad_form_problems(name, data):
    problems = []
    if not data.startswith(b"\xef\xbb\xbf"):
        problems.append(f"{name} has no UTF-8 byte-order mark")
    if re.search(rb"(?<!\r)\n", data):
        problems.append(f"{name} has a line end without CR")
    try:
        data.decode("utf-8")
    except UnicodeDecodeError as error:
        problems.append(f"{name} is not UTF-8: {error}")
    return problems


def guide_problems(p, guide):
    data = p.entries[guide.entry]
    problems = notepad_form_problems(guide.entry, data)
    if data != texts.notepad_text(texts.guide_text(p.source(guide.source), guide)):
        problems.append(f"{guide.entry} is not made from the present user part of {guide.source}")
    text = data.decode("utf-8", "replace").replace("\r\n", "\n")
    for heading in guide.sections:
        if not re.search(rf"^{re.escape(heading)}\n=+$", text, re.MULTILINE):
            problems.append(f"{guide.entry} has no section {heading!r}")
    line = release.current_release_line(p.version, guide)
    if line not in text:
        problems.append(f"{guide.entry} lacks {line!r}")
    for mark in ("![", "```", "<!--", "Set-up", "Making a release", "](", *(
            g.source for g in release.GUIDES)):
        if mark in text:
            problems.append(f"{guide.entry} holds {mark!r}")
    return problems


def check_japanese_guide(p):
    return guide_problems(p, release.JAPANESE)


def check_english_guide(p):
    return guide_problems(p, release.ENGLISH)


def check_sample(p):
    data = p.entries["pelnora.sample.xml"]
    problems = notepad_form_problems("pelnora.sample.xml", data)
    if data != texts.notepad_text(p.source(str(release.SAMPLE_SETTINGS))):
        problems.append(f"pelnora.sample.xml is not {release.SAMPLE_SETTINGS} in Notepad's form")
    try:
        if ET.fromstring(data).tag != "root":
            problems.append("pelnora.sample.xml's document element is not root")
    except ET.ParseError as error:
        problems.append(f"pelnora.sample.xml is not well-formed: {error}")
    return problems


def check_sums(p):
    got = (p.dist / "SHA256SUMS").read_text(encoding="ascii")
    want = f"{p.sha256}  {p.zip_name}\n"
    return [] if got == want else [f"SHA256SUMS holds {got!r}, not {want!r}"]


def locale_schema(default_locale):
    """winget's schema of a further locale (manifest.locale.<version>.json),
    made from the default locale's kept in packaging/winget-schema: the same
    fields but Moniker, ManifestType "locale", and only the package's
    identifier, version and locale, the type and the manifest version
    required."""
    schema = copy.deepcopy(default_locale)
    schema["properties"].pop("Moniker", None)
    schema["properties"]["ManifestType"] = {
        "type": "string", "default": "locale", "const": "locale",
        "description": "The manifest type"}
    schema["required"] = ["PackageIdentifier", "PackageVersion", "PackageLocale",
                          "ManifestType", "ManifestVersion"]
    return schema


def schema_problems(name, document, schema, allowed_fill_ins):
    """Unknown keys, and errors of the schema both as written (where only
    the fill-in fields may fail) and as published."""
    problems = []
    validator = jsonschema.Draft7Validator(schema)
    unfilled = fill_ins(document)
    if sorted(unfilled) != sorted(allowed_fill_ins):
        problems.append(f"{name}: fields to fill in {unfilled}, expected {allowed_fill_ins}")
    for error in validator.iter_errors(document):
        if tuple(error.absolute_path) not in unfilled:
            problems.append(f"{name}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
    for error in validator.iter_errors(filled(document)):
        problems.append(f"{name} once filled in: {'/'.join(map(str, error.absolute_path))}: "
                        f"{error.message}")
    known = set(schema["properties"])
    problems += [f"{name}: key {k!r} is not in the schema" for k in document if k not in known]
    return problems


def check_winget(p):
    problems = []
    folder = manifests.winget_folder(p.dist, p.version)
    files = manifests.winget_files()
    present = sorted(f.name for f in folder.iterdir()) if folder.is_dir() else []
    if present != sorted(files.values()):
        return [f"{folder} holds {present}, not {sorted(files.values())}"]
    docs = {}
    for kind, name in files.items():
        try:
            docs[kind] = yaml.safe_load((folder / name).read_text(encoding="utf-8"))
        except yaml.YAMLError as error:
            problems.append(f"{name} is not YAML: {error}")
            continue
        doc = docs[kind]
        declared = doc.get("ManifestVersion")
        # The locale manifest's schema is made from the default locale's.
        schema_kind = "defaultLocale" if kind == "locale" else kind
        schema_path = (p.root / release.WINGET_SCHEMAS / str(declared) /
                       f"manifest.{schema_kind}.{declared}.json")
        if doc.get("ManifestType") != kind:
            problems.append(f"{name}: ManifestType {doc.get('ManifestType')!r}, not {kind!r}")
        if not schema_path.is_file():
            problems.append(f"{name}: no schema kept for ManifestVersion {declared!r} "
                            f"({schema_path.relative_to(p.root)})")
            continue
        schema = json.loads(schema_path.read_text(encoding="utf-8"))
        if kind == "locale":
            schema = locale_schema(schema)
        allowed = [("Installers", 0, "InstallerUrl")] if kind == "installer" else []
        problems += schema_problems(name, doc, schema, allowed)
        if kind == "installer":
            known = set(schema["definitions"]["Installer"]["properties"])
            for entry in doc.get("Installers", []):
                problems += [f"{name}: installer key {k!r} is not in the schema"
                             for k in entry if k not in known]
    if problems or len(docs) != len(files):
        return problems
    for kind, doc in docs.items():
        if doc["PackageIdentifier"] != release.PACKAGE_IDENTIFIER:
            problems.append(f"{kind}: PackageIdentifier {doc['PackageIdentifier']!r}")
        if doc["PackageVersion"] != p.version:
            problems.append(f"{kind}: PackageVersion {doc['PackageVersion']!r}, CMake's is {p.version!r}")
    if docs["version"]["DefaultLocale"] != docs["defaultLocale"]["PackageLocale"]:
        problems.append("the default locale file is not the version file's DefaultLocale")
    if docs["locale"]["PackageLocale"] != manifests.WINGET_LOCALE_JA:
        problems.append(f"the locale file's PackageLocale {docs['locale']['PackageLocale']!r}, "
                        f"not {manifests.WINGET_LOCALE_JA!r}")
    for key in ("Publisher", "PackageName", "License", "Copyright"):
        if docs["locale"].get(key) != docs["defaultLocale"].get(key):
            problems.append(f"the locale file's {key} is not the default locale's")
    installer = docs["installer"]
    entry = installer["Installers"][0]
    if entry["InstallerSha256"].lower() != p.sha256:
        problems.append(f"InstallerSha256 {entry['InstallerSha256']} is not the zip's {p.sha256}")
    if (installer.get("InstallerType"), installer.get("NestedInstallerType")) != ("zip", "portable"):
        problems.append("the installer is not a zip with a nested portable")
    for nested in installer.get("NestedInstallerFiles", []):
        if nested["RelativeFilePath"] not in p.entries:
            problems.append(f"nested installer {nested['RelativeFilePath']} is not in the zip")
    return problems


def check_scoop(p):
    path = manifests.scoop_path(p.dist)
    try:
        doc = json.loads(path.read_text(encoding="utf-8"))
    except ValueError as error:
        return [f"{path.name} is not JSON: {error}"]
    problems = []
    # What Scoop's manifest schema requires (version, homepage, license, and
    # url where no architecture gives one), what its install needs (hash),
    # and what this release promises (bin, shortcuts).
    for key in ("version", "description", "homepage", "license", "url", "hash", "bin", "shortcuts"):
        if key not in doc:
            problems.append(f"{path.name} has no {key!r}")
    if problems:
        return problems
    if doc["version"] != p.version or not re.fullmatch(r"[\w.\-+]+", doc["version"]):
        problems.append(f"version {doc['version']!r}, CMake's is {p.version!r}")
    if doc["hash"].lower() != p.sha256:
        problems.append(f"hash {doc['hash']} is not the zip's {p.sha256}")
    if doc["bin"] not in p.entries:
        problems.append(f"bin {doc['bin']!r} is not in the zip")
    shortcuts = doc["shortcuts"]
    if not (isinstance(shortcuts, list) and shortcuts and
            all(isinstance(s, list) and len(s) >= 2 and s[0] in p.entries for s in shortcuts)):
        problems.append(f"shortcuts {shortcuts!r} are not [exe in the zip, name] pairs")
    unfilled = sorted(fill_ins(doc))
    if unfilled != [("homepage",), ("url",)]:
        problems.append(f"fields to fill in {unfilled}, expected homepage and url")
    return problems


def check_readme_release_line(p):
    problems = [release.readme_release_error(p.source(g.source), p.version, g)
                for g in release.GUIDES]
    return [problem for problem in problems if problem]


CHECKS = [
    ("the zip lists exactly its files, in order, with fixed dates and attributes", check_zip_entries),
    ("the zip's exe is the one built", check_exe_is_the_one_built),
    ("the exe's version resource and manifest carry CMake's version", check_exe_version),
    ("LICENSE", check_license),
    ("the Japanese user's guide README.txt in Notepad's form", check_japanese_guide),
    ("the English user's guide README.en.txt in Notepad's form", check_english_guide),
    ("the sample settings file in Notepad's form", check_sample),
    ("SHA256SUMS", check_sums),
    ("the winget manifests against their schema", check_winget),
    ("the Scoop manifest", check_scoop),
    ("the guides' line on the current release", check_readme_release_line),
]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--exe", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--dist", type=Path, required=True)
    args = parser.parse_args()
    zip_path = args.dist / release.zip_name(args.version)
    if not zip_path.is_file():
        print(f"FAIL there is no {zip_path}")
        print("package: 0 passed, 1 failed")
        return 1
    package = Package(args)

    passed = failed = 0
    for title, check in CHECKS:
        try:
            problems = check(package)
        except Exception:  # a check that breaks is a failure, with its trace
            problems = [traceback.format_exc()]
        if problems:
            failed += 1
            print(f"FAIL {title}")
            for problem in problems:
                print(f"     {problem}")
        else:
            passed += 1
            print(f"ok   {title}")
    print(f"package: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
