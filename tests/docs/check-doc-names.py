#!/usr/bin/env python3
"""Fails, naming document, line and name, where README.md or docs/*.md names something that
is not there: a file or folder of the repository, a build folder, a preset, a stage of
scripts/test, a ctest label, a heading a link points to, a test, a benchmark, an option.

What counts as naming, by rule rather than by a list of exceptions:
- a relative link or image, [text](path#heading): the path, from the document's folder, and
  the heading in the document it leads to;
- a path in backticks or in a code block whose first folder is one of the repository's own
  (app/, kernel/, tests/, ...): that file or folder (a <placeholder> matches any name);
  build/<folder>/...: a configure preset's tree, or a folder a script or the build names;
- a bare file name in backticks with a source file's extension (Unit1.form, ModelTables.h):
  a file of that name in the repository, or a name its code or build files use (what the
  build makes, such as juliaset.js);
- scripts/<name> anywhere: an executable script; scripts/test <stage>...: its stages;
- cmake --preset X, cmake --build --preset X, ctest --preset X, cmake --workflow --preset X:
  a configure, build, test or workflow preset; "configure (build, test, workflow) preset(s)"
  followed by names in backticks, and a table column headed "... presets": presets of that
  kind (of any kind when the header names none);
- -L <regex> of ctest, "label `X`", and the first column of a table headed "label": labels
  of cmake/TestRegistration.cmake; that table names every one of them;
- a GoogleTest case in backticks, `Suite.SomeCase` (a case name of two words or more): a
  TEST, TEST_F or TEST_P of that suite and case in tests/; a benchmark, `BM_Name` or
  `BM_Name<...>`: one of that name in bench/; a JULIASET_ variable or option, in backticks or
  in a code block: one the code, the build or the scripts use; a name in backticks in
  lowercase_with_underscores (a test, a target, a function): one the code, the build or the
  scripts use, or the name of a test a CMake file registers (${...} in it stands for any
  name, and a * in the document's name for any text).
A commit, a word of 7 to 40 hex digits with a letter and a digit (where a figure was measured):
one of this branch's history, so not one a rebase left behind.
Every document but the first (README.md) is linked from another, so that a reader finds it.
Outside input (a URL, an absolute or installed path, a name with "..." in it) is not checked.
Usage: check-doc-names.py <source folder> [--expect-marked] [<document>...]
(default: README.md and docs/*.md, the first the entry; --expect-marked: the checker's own test, see names-fixture.md)
"""
import fnmatch
import json
import os
import re
import subprocess
import sys

Root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
Problems = []

SourceExtensions = {"h", "cpp", "form", "cmake", "mjs", "js", "py", "sh", "json", "md", "in",
                    "manifest", "rc", "ico", "png", "txt"}
NotRepositoryFolders = {"build", "dist", ".git"}


def Problem(Where, Text):
    Problems.append(f"{Where}: {Text}")


def RepositoryFiles():
    """Every file of the repository (what a fresh clone holds), relative to Root."""
    Listing = subprocess.run(["git", "-C", Root, "ls-files", "-co", "--exclude-standard"],
                             capture_output=True, text=True)
    if Listing.returncode == 0:
        return [Name for Name in Listing.stdout.splitlines() if os.path.exists(os.path.join(Root, Name))]
    Files = []
    for Folder, Folders, Names in os.walk(Root):
        Folders[:] = [F for F in Folders if not (Folder == Root and F in NotRepositoryFolders)]
        Files += [os.path.relpath(os.path.join(Folder, N), Root) for N in Names]
    return Files


Files = RepositoryFiles()
# Commits are looked up only in a whole history: a shallow clone has not the commits figures cite.
Shallow = subprocess.run(["git", "-C", Root, "rev-parse", "--is-shallow-repository"],
                         capture_output=True, text=True)
InGit = Shallow.returncode == 0 and Shallow.stdout.strip() == "false"
Folders = {os.path.dirname(F) for F in Files}
for F in list(Folders):
    while F:
        F = os.path.dirname(F)
        Folders.add(F)
Paths = set(Files) | Folders
TopFolders = {F for F in Folders if F and "/" not in F} - NotRepositoryFolders
BaseNames = {os.path.basename(F) for F in Files}
Documents = ["README.md"] + sorted(F for F in Files if re.fullmatch(r"docs/[^/]+\.md", F))
# What the code, the build and the scripts say, to find the names of what they make.
CodeText = ""
for F in Files:
    if F in Documents or F.startswith("tests/data/") or not re.search(
            r"(\.(h|cpp|cmake|mjs|js|py|sh|json|in|txt|html)|^scripts/[^/.]+|^\.ci/.*|wine-run)$", F):
        continue
    with open(os.path.join(Root, F), encoding="utf-8", errors="replace") as Stream:
        CodeText += Stream.read() + "\n"

# The GoogleTest cases of tests/ and the benchmarks of bench/.
Cases, Benchmarks = set(), set()
for F in Files:
    if re.search(r"\.(cpp|h)$", F) and F.startswith(("tests/", "bench/")):
        with open(os.path.join(Root, F), encoding="utf-8", errors="replace") as Stream:
            Text = Stream.read()
        Cases |= {f"{M[0]}.{M[1]}" for M in re.findall(
            r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,\s*(\w+)\s*\)", Text)}
        if F.startswith("bench/"):
            Benchmarks |= set(re.findall(r"\bBM_\w+", Text))

# The names of the tests the CMake files register, as patterns.
TestNames = []
for M in re.finditer(r"\b(?:juliaset_add_test|juliaset_add_test_shards|add_test)\(\s*NAME\s+([^\s)]+)"
                     r"(?:\s+SHARDS)?", CodeText):
    Pattern = re.sub(r"\\\$\\\{[^}]*\\\}", "[a-z0-9_]+", re.escape(M.group(1)))
    if re.search(r"[a-z]", Pattern.replace("[a-z0-9_]+", "")):  # not the registering functions' own
        TestNames.append(re.compile(Pattern + ("(_shard_[0-9]+)?" if "SHARDS" in M.group(0) else "")))

# A name each pattern stands for, its ${...} taken as "x".
TestSamples = [re.sub(r"\(_shard_\[0-9\]\+\)\?$", "", P.pattern).replace("[a-z0-9_]+", "x").replace("\\", "")
               for P in TestNames]

with open(os.path.join(Root, "CMakePresets.json")) as Stream:
    PresetFile = json.load(Stream)
Presets = {Kind: {P["name"] for P in PresetFile.get(Kind + "Presets", []) if not P.get("hidden")}
           for Kind in ("configure", "build", "test", "workflow")}
AnyPreset = set().union(*Presets.values())

with open(os.path.join(Root, "cmake/TestRegistration.cmake")) as Stream:
    Match = re.search(r"set\(JULIASET_TEST_LABELS([^)]*)\)", Stream.read())
Labels = set(Match.group(1).split()) if Match else set()
if not Labels:
    Problem("cmake/TestRegistration.cmake", "no set(JULIASET_TEST_LABELS ...) to read")

StageList = subprocess.run(["bash", os.path.join(Root, "scripts/test"), "--list"],
                           capture_output=True, text=True)
Stages = {Line.split()[0] for Line in StageList.stdout.splitlines() if Line.strip()}
if StageList.returncode != 0 or not Stages:
    Problem("scripts/test --list", "no stages listed: " + StageList.stderr.strip())


def Slug(Heading):
    """The anchor of a heading, as the usual Markdown renderers make it."""
    Text = re.sub(r"[`*_]", "", Heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", Text).replace(" ", "-")


def Anchors(Path):
    with open(Path, encoding="utf-8") as Stream:
        return {Slug(M.group(1)) for M in re.finditer(r"^#+ +(.+)$", Stream.read(), re.M)}


def Matches(Pattern, Names):
    """Names that a path with <placeholders> stands for."""
    if "<" not in Pattern:
        return Pattern in Names
    Glob = re.sub(r"<[^<>/]*>", "*", Pattern)
    return any(fnmatch.fnmatchcase(Name, Glob) for Name in Names)


def CheckPath(Where, Token, DocumentFolder):
    Token = Token.rstrip(".,;:)")
    Token = re.sub(r"^[A-Za-z_][A-Za-z0-9_]*=", "", Token)  # VARIABLE=path
    Token = re.sub(r"^(\$PWD|\$\{PWD\}|\./)/?", "", Token)
    if "..." in Token or "\\" in Token or "*" in Token or Token.startswith(("/", "~", "$")):
        return
    if "/" not in Token:
        Extension = Token.rsplit(".", 1)[-1] if "." in Token[1:] else ""
        if (Extension in SourceExtensions and re.fullmatch(r"[\w<>.+-]+", Token)
                and not Matches(Token, BaseNames) and Token not in CodeText):
            Problem(Where, f"`{Token}`: no file of that name, and no code or build file names it")
        return
    Path = Token.rstrip("/")
    First = Path.split("/")[0]
    if First == "scripts":
        return  # a command: CheckCommands
    if First == "build":
        Tree = Path.split("/")[1] if "/" in Path else ""
        if Tree and "<" not in Tree and Tree not in Presets["configure"] \
                and not re.search(r"build/" + re.escape(Tree) + r"\b", CodeText):
            Problem(Where, f"`{Token}`: build/{Tree} is no configure preset's tree, "
                           "and no script or build file makes it")
        return
    if First in TopFolders:
        if not Matches(Path, Paths):
            Problem(Where, f"`{Token}`: no such file or folder")
        return
    # Relative to the document (docs/ naming its neighbours).
    Relative = os.path.normpath(os.path.join(DocumentFolder, Path))
    if First.endswith(".md") and not Matches(Relative, Paths):
        Problem(Where, f"`{Token}`: no such document")


def CheckVariables(Where, Text):
    for Name in re.findall(r"(?:-D|\b)(JULIASET_[A-Z0-9_]*[A-Z0-9])\b", Text):
        if not re.search(r"\b" + Name + r"\b", CodeText):
            Problem(Where, f"{Name}: no code, build file or script uses it")


KnownCommits = {}


def CheckCommits(Where, Text):
    for Hash in re.findall(r"\b[0-9a-f]{7,40}\b", Text):
        if not (re.search(r"[a-f]", Hash) and re.search(r"[0-9]", Hash)):
            continue
        if Hash not in KnownCommits:
            KnownCommits[Hash] = subprocess.run(
                ["git", "-C", Root, "merge-base", "--is-ancestor", Hash, "HEAD"],
                capture_output=True).returncode == 0
        if not KnownCommits[Hash]:
            Problem(Where, f"{Hash}: no commit of this branch's history")


def CheckCodeName(Where, Token):
    if re.fullmatch(r"[a-z0-9]+(_[a-z0-9*]+)+", Token) and not re.search(r"\b" + re.escape(Token) + r"\b", CodeText):
        # Either the name, its * taken as a name, is a test's, or its * covers a test's name.
        Name = Token.replace("*", "x")
        if not any(P.fullmatch(Name) for P in TestNames) and not any(
                fnmatch.fnmatchcase(Sample, Token) for Sample in TestSamples):
            Problem(Where, f"`{Token}`: no test of that name, and no code, build file or script uses it")
    if re.fullmatch(r"[A-Z]\w*\.[A-Z][a-z0-9]+[A-Z]\w*", Token) and Token not in Cases:
        Problem(Where, f"`{Token}`: no such GoogleTest case in tests/")
    Benchmark = re.fullmatch(r"(BM_\w+)(<[^<>]*>)?", Token)
    if Benchmark and Benchmark.group(1) not in Benchmarks:
        Problem(Where, f"`{Token}`: no such benchmark in bench/")


Linked = set()


def CheckLink(Where, Target, Document):
    if re.match(r"^[a-z]+:", Target):
        return
    Path, _, Anchor = Target.partition("#")
    Full = os.path.normpath(os.path.join(os.path.dirname(Document), Path)) if Path else Document
    if Full != Document:
        Linked.add(Full)
    if Full not in Paths:
        Problem(Where, f"link ({Target}): no such file or folder")
    elif Anchor and Full.endswith(".md") and Anchor not in Anchors(os.path.join(Root, Full)):
        Problem(Where, f"link ({Target}): {Full} has no heading #{Anchor}")


def CheckPreset(Where, Kind, Name):
    Known = Presets[Kind] if Kind else AnyPreset
    if "<" in Name:
        Glob = re.sub(r"<[^<>]*>", "*", Name)
        if not any(fnmatch.fnmatchcase(P, Glob) for P in Known):
            Problem(Where, f"`{Name}`: matches no {Kind or 'any'} preset")
    elif "..." not in Name and Name not in Known:
        Problem(Where, f"`{Name}`: no {Kind + ' ' if Kind else ''}preset of that name")


def CheckLabelRegex(Where, Regex):
    for Word in re.findall(r"[A-Za-z0-9_-]+", Regex):
        if Word not in Labels:
            Problem(Where, f"-L {Regex}: '{Word}' is no label")


def CheckCommands(Where, Text, Prose=False):
    """The commands in a line: scripts, presets, stages, labels (in prose only the scripts: the
    words after a name there are not its arguments)."""
    for M in re.finditer(r"(?<![\w/.-])scripts/([\w.-]+)", Text):
        Script = os.path.join(Root, "scripts", M.group(1))
        if not (os.path.isfile(Script) and os.access(Script, os.X_OK)):
            Problem(Where, f"scripts/{M.group(1)}: no such executable script")
    if Prose:
        return
    for M in re.finditer(r"(?<![\w/.-])scripts/test((?: +[a-z][\w-]*)+)", Text):
        for Stage in M.group(1).split():
            if Stage not in Stages:
                Problem(Where, f"scripts/test {Stage}: no such stage (scripts/test --list)")
    for M in re.finditer(r"\b(cmake|ctest)((?: +--?[\w-]+(?:[ =][\w./<>${}-]+)?)*?) +--preset[ =]([\w<>.-]+)", Text):
        Options = M.group(2)
        Kind = "test" if M.group(1) == "ctest" else (
            "build" if "--build" in Options else "workflow" if "--workflow" in Options else "configure")
        CheckPreset(Where, Kind, M.group(3))
    for M in re.finditer(r"\bctest\b[^|;&#\n]*?(?:-L|--label-regex) +('[^']*'|\"[^\"]*\"|[^ ]+)", Text):
        CheckLabelRegex(Where, M.group(1).strip("'\""))


def Cells(Line):
    return [Cell.strip() for Cell in Line.strip().strip("|").split("|")]


def CheckDocument(Document):
    with open(os.path.join(Root, Document), encoding="utf-8") as Stream:
        Lines = Stream.read().split("\n")
    Folder = os.path.dirname(Document)
    InCode = False
    Header = None  # the cells of the current table's header
    LabelsInTable = set()
    for Number, Line in enumerate(Lines, 1):
        Where = f"{Document}:{Number}"
        if Line.lstrip().startswith("```"):
            InCode = not InCode
            continue
        if InCode:
            CheckCommands(Where, Line)
            CheckVariables(Where, Line)
            for Token in Line.split("#")[0].split():
                if "/" in Token and not re.match(r"^-", Token):
                    CheckPath(Where, Token, Folder)
            continue
        for M in re.finditer(r"!?\[[^\]]*\]\(([^)\s]+)\)", Line):
            CheckLink(Where, M.group(1), Document)
        if InGit:
            CheckCommits(Where, Line)
        Spans = re.findall(r"`([^`]+)`", Line)
        for Span in Spans:
            CheckCommands(Where, Span)
            if " " not in Span.strip():
                CheckPath(Where, Span.strip(), Folder)
            CheckCodeName(Where, Span.strip())
            CheckVariables(Where, Span)
        CheckCommands(Where, re.sub(r"`[^`]*`", "", Line), Prose=True)
        for M in re.finditer(r"\b(configure|build|test|workflow) presets? ((?:`[^`]+`(?:,? and |,? or |, )?)+)",
                             Line):
            for Name in re.findall(r"`([^`]+)`", M.group(2)):
                CheckPreset(Where, M.group(1), Name)
        for M in re.finditer(r"\blabel(?:led)? `([^`]+)`", Line):
            if M.group(1) not in Labels:
                Problem(Where, f"label `{M.group(1)}`: not one of {' '.join(sorted(Labels))}")
        for M in re.finditer(r"\(label ([a-z0-9]+)", Line):
            if M.group(1) not in Labels:
                Problem(Where, f"label {M.group(1)}: not one of {' '.join(sorted(Labels))}")
        # Tables: a header row, then its rows.
        if Line.startswith("|"):
            Row = Cells(Line)
            if Header is None:
                Header, HeaderWhere = Row, Where
                continue
            if all(re.fullmatch(r":?-+:?", C) for C in Row):
                continue
            for Column, Cell in zip(Header, Row):
                Heading = Column.lower()
                if Heading == "label":
                    for Name in re.findall(r"`([^`]+)`", Cell):
                        LabelsInTable.add(Name)
                        if Name not in Labels:
                            Problem(Where, f"label `{Name}`: not one of {' '.join(sorted(Labels))}")
                elif "preset" in Heading:
                    Kind = next((K for K in Presets if K in Heading), None)
                    for Name in re.findall(r"`([^`]+)`", Cell):
                        CheckPreset(Where, Kind, Name)
        else:
            if Header and [C.lower() for C in Header][:1] == ["label"] and LabelsInTable != Labels:
                Problem(HeaderWhere, "the table of labels leaves out "
                        + " ".join(sorted(Labels - LabelsInTable)))
            Header = None
            LabelsInTable = set()


Marked = sys.argv[2:3] == ["--expect-marked"]
if len(sys.argv) > 2:
    Documents = [os.path.relpath(os.path.abspath(D), Root) for D in sys.argv[2 + Marked:]]
for Document in Documents:
    CheckDocument(Document)
for Document in Documents[1:]:
    if Document not in Linked:
        Problem(f"{Document}:1", f"no other document links to it (list it in {Documents[0]})")
if Marked:
    # The checker's own test: it reports exactly the lines marked <!-- fails --> (and, where
    # there is a history to look commits up in, <!-- fails in git -->).
    Expected = set()
    for Document in Documents:
        with open(os.path.join(Root, Document), encoding="utf-8") as Stream:
            Expected |= {f"{Document}:{N}" for N, L in enumerate(Stream, 1)
                         if "<!-- fails -->" in L or (InGit and "<!-- fails in git -->" in L)}
    Reported = {P.split(": ", 1)[0] for P in Problems}
    for Line in sorted(Expected - Reported):
        print(f"{Line}: marked, but not reported")
    for P in Problems:
        if P.split(": ", 1)[0] not in Expected:
            print(f"{P}   (reported, but not marked)")
    sys.exit(0 if Expected == Reported else 1)
if Problems:
    print("Names in the documents that are not there (mend the document, or the name):")
    print("\n".join("  " + P for P in Problems))
    sys.exit(1)
print(f"every name in {len(Documents)} documents is there")
